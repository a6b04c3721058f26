// The filter-graph manager (private to the layer): builds the graph for a
// file, runs it on worker threads and reports through its event queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/media/filters.h"

struct AVPacket;

namespace media {

inline constexpr GUID IID_IMediaGraphObject{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x42, 0x02}};

// Stream time that runs with the wall clock (scaled by the rate) while
// running, stands still otherwise, and follows the sound card when one plays.
class StreamClock {
 public:
  REFERENCE_TIME Now() const;
  void Set(REFERENCE_TIME t);
  void Start();
  void Freeze();
  void SetRate(double rate);
  // Pulls the clock towards the time the sound card is playing.
  void Sync(REFERENCE_TIME t);
  bool Running() const;
  // Waits until the clock reaches t, or abort is set. False when aborted.
  bool WaitUntil(REFERENCE_TIME t, const std::atomic<bool>& abort) const;
  void Wake() const { cv_.notify_all(); }

 private:
  REFERENCE_TIME NowLocked() const;
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  bool running_ = false;
  double rate_ = 1.0;
  REFERENCE_TIME base_ = 0;
  int64_t baseWallNs_ = 0;
};

// A bounded queue of packets between the demuxer and a decoder. A null
// packet marks the end of the stream.
class PacketQueue {
 public:
  explicit PacketQueue(size_t max) : max_(max) {}
  ~PacketQueue() { Clear(); }
  bool Push(AVPacket* p, const std::atomic<bool>& abort);
  // Waits for a packet; false when aborted. *p is null at the end of the stream.
  bool Pop(AVPacket** p, const std::atomic<bool>& abort);
  void Clear();
  void Wake() { cv_.notify_all(); }
  // Drops what is queued and every later packet (a stream that reached its
  // stop position must not hold up the others).
  void SetDiscard();

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<AVPacket*> q_;
  size_t max_;
  bool discard_ = false;
};

class Graph final : public com::Object,
                    public IFilterGraph2,
                    public IMediaControl,
                    public IMediaSeeking,
                    public IMediaEventEx,
                    public IBasicAudio,
                    public IVideoWindow,
                    public IObjectWithSite,
                    public IServiceProvider {
 public:
  Graph();
  ~Graph() override;
  TESS_IUNKNOWN_METHODS

  // IFilterGraph / IGraphBuilder / IFilterGraph2
  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override;
  HRESULT RemoveFilter(IBaseFilter* filter) override;
  HRESULT EnumFilters(IEnumFilters** e) override;
  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) override;
  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) override;
  HRESULT Reconnect(IPin* pin) override;
  HRESULT Disconnect(IPin* pin) override;
  HRESULT SetDefaultSyncSource() override;
  HRESULT Connect(IPin* out, IPin* in) override;
  HRESULT Render(IPin* out) override;
  HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;
  HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) override;
  HRESULT SetLogFile(DWORD_PTR file) override;
  HRESULT Abort() override;
  HRESULT ShouldOperationContinue() override;
  HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) override;

  // IMediaControl
  HRESULT Run() override;
  HRESULT Pause() override;
  HRESULT Stop() override;
  HRESULT GetState(LONG msTimeout, OAFilterState* state) override;
  HRESULT RenderFile(LPCWSTR file) override;
  HRESULT StopWhenReady() override;

  // IMediaSeeking
  HRESULT GetCapabilities(DWORD* caps) override;
  HRESULT CheckCapabilities(DWORD* caps) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

  // IMediaEvent / IMediaEventEx
  HRESULT GetEventHandle(OAEVENT* handle) override;
  HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) override;
  HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override;
  HRESULT CancelDefaultHandling(LONG code) override;
  HRESULT RestoreDefaultHandling(LONG code) override;
  HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) override;
  HRESULT SetNotifyWindow(OAHWND window, LONG msg, LONG_PTR instanceData) override;
  HRESULT SetNotifyFlags(LONG flags) override;
  HRESULT GetNotifyFlags(LONG* flags) override;

  // IBasicAudio: forwarded to the audio renderer
  HRESULT put_Volume(LONG volume) override;
  HRESULT get_Volume(LONG* volume) override;
  HRESULT put_Balance(LONG balance) override;
  HRESULT get_Balance(LONG* balance) override;

  // IVideoWindow: forwarded to the windowed video renderer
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

  // IObjectWithSite
  HRESULT SetSite(IUnknown* site) override;
  HRESULT GetSite(REFIID riid, void** site) override;
  // IServiceProvider: asks the site
  HRESULT QueryService(REFGUID service, REFIID riid, void** object) override;

  // Queues an event and announces it to the notify window (any thread).
  // With once, only if that flag was not set yet: the flag is set and the
  // event queued in one step, so WaitForCompletion never reports an end
  // whose event is not in the queue yet.
  void Notify(LONG code, LONG_PTR param1, LONG_PTR param2, std::atomic<bool>* once = nullptr);

 private:
  IUnknown* FindInterface(REFIID riid);
  void Log(const std::string& line);
  com::Ptr<IVideoWindow> WindowedRenderer();
  com::Ptr<IBasicAudio> AudioOut();
  // Runs the builder callbacks for a filter about to be made; false skips it.
  bool SelectFilter(const CLSID& clsid, const WideString& name);
  bool AcceptCreated(IBaseFilter* filter);
  void UnableToRender(IPin* pin);
  // Renders one output pin of the source; false when no chain could be built.
  bool RenderStream(Pin* out);
  VideoRenderer* FindFreeVideoRenderer();

  // Streaming.
  void StartStreaming(bool running);
  void StopStreaming();
  void DemuxLoop();
  void VideoLoop();
  void AudioLoop();
  void StreamDone();
  void StreamFailed(HRESULT hr);
  REFERENCE_TIME EndTime() const;
  REFERENCE_TIME ClampPosition(REFERENCE_TIME t) const;
  REFERENCE_TIME CurrentPositionLocked() const;
  void SetFilterStates(FILTER_STATE s);

  std::recursive_mutex controlMutex_;  // graph building and state changes
  std::vector<com::Ptr<IBaseFilter>> filters_;
  com::Ptr<IUnknown> site_;
  int logFd_ = -1;
  std::atomic<FILTER_STATE> state_{State_Stopped};

  // The chain built by RenderFile.
  com::Ptr<IBaseFilter> sourceRef_;
  SourceFilter* source_ = nullptr;
  DecoderFilter* videoDecoder_ = nullptr;
  DecoderFilter* audioDecoder_ = nullptr;
  VideoRenderer* videoRenderer_ = nullptr;
  AudioRenderer* audioRenderer_ = nullptr;
  com::Ptr<IBaseFilter> videoRendererRef_, audioRendererRef_, videoDecoderRef_, audioDecoderRef_;

  // Positions in 100 ns units from the start of the media.
  REFERENCE_TIME duration_ = 0;
  std::atomic<REFERENCE_TIME> stop_{0};
  REFERENCE_TIME position_ = 0;  // while stopped
  std::atomic<REFERENCE_TIME> seekTarget_{0};
  double rate_ = 1.0;
  int64_t startTime_ = 0;  // the media's start time, in AV_TIME_BASE units

  StreamClock clock_;
  bool audioMaster_ = false;
  PacketQueue videoQueue_{128};
  PacketQueue audioQueue_{256};
  std::atomic<bool> abort_{false};
  // The picture at the position of the last start of the streams is shown
  // (or there is none to show).
  std::atomic<bool> cued_{false};
  std::thread demuxThread_, videoThread_, audioThread_;
  bool streaming_ = false;
  bool playVideo_ = false, playAudio_ = false;
  std::atomic<int> streamsLeft_{0};
  std::atomic<bool> completeSent_{false};
  std::atomic<bool> failed_{false};

  // Events.
  struct Event {
    LONG code;
    LONG_PTR p1, p2;
  };
  std::mutex eventMutex_;
  std::condition_variable eventCv_;
  std::deque<Event> events_;
  OAHWND notifyWindow_ = 0;
  LONG notifyMsg_ = 0;
  LONG_PTR notifyInstance_ = 0;
  LONG notifyFlags_ = 0;
};

}  // namespace media
