// Filters and pins of the media layer (private to the layer).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/surface.h"
#include "platform/media/dshow.h"

struct AVFrame;
struct AVFormatContext;
struct AVCodecContext;
struct SwsContext;

namespace media {

class FilterBase;
class Graph;

// The window system's hooks as installed (empty when none).
VideoWindowFactory CurrentVideoWindowFactory();
VideoDcPainter CurrentVideoDcPainter();

// Answers QueryInterface with the filter object itself, so that the graph
// recognises filters of this layer behind an IBaseFilter.
inline constexpr GUID IID_IMediaFilterObject{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x42, 0x01}};

FilterBase* FilterObject(IUnknown* filter);
// The graph object behind an IFilterGraph of this layer (null for others).
Graph* GraphObject(IUnknown* graph);
std::string ToUtf8(const WideString& s);
void CopyName(WCHAR* dest, size_t cap, const WideString& name);
HRESULT MakePinEnumerator(std::vector<com::Ptr<IPin>> pins, IEnumPins** e);
HRESULT MakeFilterEnumerator(std::vector<com::Ptr<IBaseFilter>> filters, IEnumFilters** e);

// A pin belongs to its filter: its reference count is the filter's.
class Pin final : public IPin {
 public:
  Pin(FilterBase* owner, PIN_DIRECTION dir, WideString name, GUID majorType)
      : owner_(owner), dir_(dir), name_(std::move(name)), major_(majorType) {}
  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) override;
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryId(WideString* id) override;

  bool IsConnected() const;
  com::Ptr<IPin> Peer() const;
  FilterBase* Owner() const { return owner_; }
  PIN_DIRECTION Direction() const { return dir_; }
  const GUID& MajorType() const { return major_; }
  // Index of the source stream that flows through this pin (-1 for none).
  int streamIndex = -1;

 private:
  FilterBase* owner_;
  PIN_DIRECTION dir_;
  WideString name_;
  GUID major_;
  mutable std::mutex m_;
  com::Ptr<IPin> peer_;
};

class FilterBase : public com::Object, public IBaseFilter {
 public:
  FilterBase(const CLSID& clsid, WideString defaultName) : clsid_(clsid), name_(std::move(defaultName)) {}

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT EnumPins(IEnumPins** e) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  HRESULT QueryVendorInfo(WideString* info) override;

  ULONG FilterAddRef() { return DoAddRef(); }
  ULONG FilterRelease() { return DoRelease(); }
  std::vector<Pin*> Pins() const;
  Pin* FirstPin(PIN_DIRECTION dir, bool unconnectedOnly);
  const CLSID& ClassId() const { return clsid_; }
  WideString Name() const;
  IFilterGraph* GraphWeak() const { return graph_; }
  Graph* OwningGraph() const;
  FILTER_STATE State() const { return state_; }
  // Disconnects every pin (both ends).
  void DisconnectAll();

 protected:
  virtual IUnknown* FindInterface(REFIID riid);
  Pin* AddPin(PIN_DIRECTION dir, const WideString& name, const GUID& major);
  void RemovePins();

  CLSID clsid_;
  mutable std::mutex filterMutex_;
  WideString name_;
  IFilterGraph* graph_ = nullptr;  // not counted: the graph owns its filters
  Graph* graphObject_ = nullptr;   // the same graph when it is one of this layer
  std::vector<std::unique_ptr<Pin>> pins_;
  std::atomic<FILTER_STATE> state_{State_Stopped};
};

// The file source: opens the file or address and offers one output pin per
// stream it plays.
class SourceFilter final : public FilterBase {
 public:
  SourceFilter();
  ~SourceFilter() override;
  TESS_IUNKNOWN_METHODS
  // Opens the media; maps the failure to a result code.
  HRESULT Open(const WideString& url);
  AVFormatContext* Format() const { return fmt_; }
  int videoStream = -1;
  int audioStream = -1;
  int unsupportedStreams = 0;

 private:
  AVFormatContext* fmt_ = nullptr;
};

// A decoder: one input pin, one output pin; the codec context lives here.
class DecoderFilter final : public FilterBase {
 public:
  DecoderFilter(const CLSID& clsid, bool video);
  ~DecoderFilter() override;
  TESS_IUNKNOWN_METHODS
  // Prepares the codec for the stream of the source; false when no decoder exists.
  bool Open(AVFormatContext* fmt, int stream);
  AVCodecContext* Codec() const { return ctx_; }
  bool IsVideo() const { return video_; }

 private:
  bool video_;
  AVCodecContext* ctx_ = nullptr;
};

// The audio renderer: SDL audio when a device opens, a silent clock otherwise.
class AudioRenderer final : public FilterBase, public IBasicAudio {
 public:
  AudioRenderer();
  ~AudioRenderer() override;
  TESS_IUNKNOWN_METHODS
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // Opens the device for the stream's format; false means the silent clock.
  bool OpenDevice(int sampleRate, int channels);
  void CloseDevice();
  bool DeviceOpen() const { return device_ != 0; }
  int DeviceRate() const { return deviceRate_; }
  int DeviceChannels() const { return deviceChannels_; }
  void PauseDevice(bool pause);
  // Appends interleaved signed 16-bit samples starting at the given stream time.
  // Blocks while the buffer holds more than maxBufferedMs; false when aborted.
  bool Queue(const int16_t* samples, size_t frames, REFERENCE_TIME start, const std::atomic<bool>& abort);
  void Flush();
  // Milliseconds of sound still waiting to be played.
  int64_t BufferedMs();
  // Called with the stream time of the sound being played now.
  std::function<void(REFERENCE_TIME)> onClock;
  // The device callback.
  void Fill(uint8_t* out, int len);

 protected:
  IUnknown* FindInterface(REFIID riid) override;

 private:
  LONG volume_ = 0;
  LONG balance_ = 0;
  uint32_t device_ = 0;
  int deviceRate_ = 0;
  int deviceChannels_ = 0;
  std::mutex bufMutex_;
  std::condition_variable bufCv_;
  std::vector<int16_t> buffer_;
  size_t readPos_ = 0;
  REFERENCE_TIME bufferStart_ = 0;  // stream time of buffer_[readPos_]
};

// The video renderers keep the latest picture and the window state that the
// window system acts on.
class VideoRenderer : public FilterBase, public IVideoWindow, public IBasicVideo, public IVideoFrameAccess {
 public:
  VideoRenderer(const CLSID& clsid, const WideString& name);
  ~VideoRenderer() override;
  TESS_IUNKNOWN_METHODS

  // IBaseFilter: a window set to show itself does so when the graph pauses or runs.
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  // IVideoWindow
  HRESULT put_Caption(const WideString& caption) override;
  HRESULT get_Caption(WideString* caption) override;
  HRESULT put_WindowStyle(LONG style) override;
  HRESULT get_WindowStyle(LONG* style) override;
  HRESULT put_WindowStyleEx(LONG style) override;
  HRESULT get_WindowStyleEx(LONG* style) override;
  HRESULT put_AutoShow(LONG autoShow) override;
  HRESULT get_AutoShow(LONG* autoShow) override;
  HRESULT put_WindowState(LONG state) override;
  HRESULT get_WindowState(LONG* state) override;
  HRESULT put_Visible(LONG visible) override;
  HRESULT get_Visible(LONG* visible) override;
  HRESULT put_Left(LONG v) override;
  HRESULT get_Left(LONG* v) override;
  HRESULT put_Top(LONG v) override;
  HRESULT get_Top(LONG* v) override;
  HRESULT put_Width(LONG v) override;
  HRESULT get_Width(LONG* v) override;
  HRESULT put_Height(LONG v) override;
  HRESULT get_Height(LONG* v) override;
  HRESULT put_Owner(OAHWND owner) override;
  HRESULT get_Owner(OAHWND* owner) override;
  HRESULT put_MessageDrain(OAHWND drain) override;
  HRESULT get_MessageDrain(OAHWND* drain) override;
  HRESULT put_BorderColor(LONG color) override;
  HRESULT get_BorderColor(LONG* color) override;
  HRESULT put_FullScreenMode(LONG mode) override;
  HRESULT get_FullScreenMode(LONG* mode) override;
  HRESULT SetWindowForeground(LONG focus) override;
  HRESULT NotifyOwnerMessage(OAHWND window, LONG msg, LONG_PTR wParam, LONG_PTR lParam) override;
  HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) override;
  HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) override;
  HRESULT HideCursor(LONG hide) override;
  HRESULT IsCursorHidden(LONG* hidden) override;
  // IBasicVideo
  HRESULT get_AvgTimePerFrame(REFERENCE_TIME* t) override;
  HRESULT get_VideoWidth(LONG* w) override;
  HRESULT get_VideoHeight(LONG* h) override;
  HRESULT GetVideoSize(LONG* w, LONG* h) override;
  // IVideoFrameAccess
  HRESULT GetLatestFrame(gdi::Surface* frame) override;
  HRESULT GetFrameCount(LONGLONG* count) override;
  HRESULT GetDroppedCount(LONGLONG* count) override;
  HRESULT GetKeepAspect(BOOL* keep) override;
  HRESULT SetFrameNotify(HWND target, UINT msg) override;
  HRESULT DrawPicture(LONG width, LONG height,
                      const std::function<void(const gdi::Surface& picture, const RECT& where)>& draw) override;

  // Called by the graph's video worker.
  void Present(const AVFrame* frame, REFERENCE_TIME start);
  void CountDropped() { ++dropped_; }
  void SetFrameDuration(REFERENCE_TIME d) { avgTimePerFrame_ = d; }
  // A new run of the graph (after render): first-frame notices come again.
  void ResetFirstFrame() { firstFrameShown_ = false; }
  // The real window of a windowed renderer (null until its state was set
  // with a window system installed).
  HWND WindowHandle() const;

 protected:
  IUnknown* FindInterface(REFIID riid) override;
  // Whether the renderer shows its picture in a window of its own.
  virtual bool Windowed() const { return true; }
  virtual void OnFirstFrame() {}
  virtual void OnPicture(const gdi::Surface& picture, REFERENCE_TIME start) {}
  // Whether OnPicture wants each picture (at the decoded size).
  virtual bool WantsPictures() const { return false; }
  virtual bool KeepAspect() const { return false; }
  VideoWindowState WindowState() const;
  // Makes the real window follow the state (on the user-interface thread).
  void SyncWindow();
  void AutoShow();

  mutable std::mutex videoMutex_;
  WideString caption_ = u"ActiveMovie Window";
  LONG style_ = 0x06CF0000;  // overlapped window, clipping children and siblings
  LONG styleEx_ = 0;
  LONG autoShow_ = OATRUE;
  LONG windowState_ = 1;  // shown normally
  LONG visible_ = OAFALSE;
  RECT position_{0, 0, 240, 180};
  OAHWND owner_ = 0;
  OAHWND drain_ = 0;
  LONG borderColor_ = 0;
  LONG fullScreenMode_ = OAFALSE;
  LONG cursorHidden_ = OAFALSE;
  // The latest decoded frame (a reference to the decoder's picture), and the
  // picture made of it for the window at the size the window shows it.
  AVFrame* kept_ = nullptr;
  gdi::Surface shown_;
  bool shownCurrent_ = false;  // shown_ was made of kept_
  int pictureWidth_ = 0, pictureHeight_ = 0;
  SwsContext* nativeSws_ = nullptr;
  bool Convert(SwsContext*& sws, gdi::Surface& out, int w, int h);
  bool hasFrame_ = false;
  std::atomic<int64_t> frames_{0};
  std::atomic<int64_t> dropped_{0};
  REFERENCE_TIME avgTimePerFrame_ = 0;
  bool firstFrameShown_ = false;
  int lastWidth_ = 0, lastHeight_ = 0;
  HWND notifyTarget_ = nullptr;
  UINT notifyMsg_ = 0;
  bool notifyPending_ = false;
  SwsContext* sws_ = nullptr;
  std::unique_ptr<VideoWindowPort> port_;
};

class StandardVideoRenderer final : public VideoRenderer {
 public:
  StandardVideoRenderer() : VideoRenderer(CLSID_VideoRenderer, u"Video Renderer") {
    AddPin(PINDIR_INPUT, u"Input", MEDIATYPE_Video);
  }
};

// The mixing renderer: windowed, windowless or renderless.
class MixingRenderer final : public VideoRenderer,
                             public IVMRFilterConfig9,
                             public IVMRWindowlessControl9,
                             public IVMRAspectRatioControl9,
                             public IVMRSurfaceAllocatorNotify9 {
 public:
  MixingRenderer();
  ~MixingRenderer() override;
  TESS_IUNKNOWN_METHODS
  // IVMRFilterConfig9
  HRESULT SetNumberOfStreams(DWORD streams) override;
  HRESULT GetNumberOfStreams(DWORD* streams) override;
  HRESULT SetRenderingPrefs(DWORD prefs) override;
  HRESULT GetRenderingPrefs(DWORD* prefs) override;
  HRESULT SetRenderingMode(DWORD mode) override;
  HRESULT GetRenderingMode(DWORD* mode) override;
  // IVMRWindowlessControl9 and IVMRAspectRatioControl9
  HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) override;
  HRESULT SetVideoPosition(const RECT* source, const RECT* dest) override;
  HRESULT GetVideoPosition(RECT* source, RECT* dest) override;
  HRESULT SetVideoClippingWindow(HWND window) override;
  HRESULT RepaintVideo(HWND window, HDC dc) override;
  HRESULT DisplayModeChanged() override;
  HRESULT SetAspectRatioMode(DWORD mode) override;
  HRESULT GetAspectRatioMode(DWORD* mode) override;
  // IVMRSurfaceAllocatorNotify9
  HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) override;

  HWND ClippingWindow() const { return clippingWindow_; }

 protected:
  IUnknown* FindInterface(REFIID riid) override;
  bool Windowed() const override { return mode_ == VMR9Mode_Windowed; }
  void OnFirstFrame() override;
  void OnPicture(const gdi::Surface& picture, REFERENCE_TIME start) override;
  bool WantsPictures() const override { return mode_ == VMR9Mode_Renderless && allocator_; }
  bool KeepAspect() const override { return aspectMode_ == VMR9ARMode_LetterBox; }

 private:
  bool AnyPinConnected() const;
  DWORD mode_ = VMR9Mode_Windowed;
  DWORD streams_ = 0;  // 0: not in mixing mode
  DWORD prefs_ = 0;
  DWORD aspectMode_ = VMR9ARMode_None;
  HWND clippingWindow_ = nullptr;
  RECT source_{}, dest_{};
  DWORD_PTR allocatorId_ = 0;
  com::Ptr<IVMRSurfaceAllocator9> allocator_;
};

}  // namespace media
