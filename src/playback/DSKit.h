// The playback components: the filter graph that plays a file and tells the
// controls bound to it what it does, and the logic of the position track bar.
//
// TFilterGraph is a non-visual component of the class library; its hidden
// event window is a message target of the media layer that the owning thread
// pumps (a real window once media::InstallWindowSupport() has run). The video
// window and the position track bar are controls of the class library built
// around their logic classes, which hold what they do with the graph.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "classlib/ComCtrls.h"
#include "classlib/Controls.h"
#include "platform/rtl/datetime.h"
#include "playback/DSKitUtil.h"

enum TGraphMode { gmNormal, gmCapture, gmDVD };
TESS_ENUM_NAMES(TGraphMode, "gmNormal", "gmCapture", "gmDVD");

enum TGraphNotification : LONG {
  gnPlay = 0,
  gnPause = 1,
  gnStop = 2,
  gnRenderingFile = 3,
  gnFileRendered = 4,
  gnBuilding = 5,
  gnBuilt = 6,
  gnActive = 7,
};

enum TFilterOperation : LONG { fnAdding = 0, fnAdded = 1, fnRemoving = 2, fnRemoved = 3 };

inline constexpr GUID IID_IGraphListener{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x43, 0x01}};
inline constexpr GUID IID_IGraphFilterProvider{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x43, 0x02}};
// The private service by which a graph leads back to its component.
inline constexpr GUID SID_FilterGraphComponent{0xC7CAA944, 0xC191, 0x4AB1, {0xA2, 0xA7, 0xD8, 0xB4, 0x0E, 0xF4, 0xD5, 0xB2}};

// Implemented by the controls bound to a graph component. Event parameters
// are pointer-sized: they may carry pointers.
struct IGraphListener : IUnknown {
  virtual void GraphEvent(LONG Event, LONG_PTR Param1, LONG_PTR Param2) = 0;
  virtual void ControlEvent(TGraphNotification Event, LONG_PTR Param) = 0;
};
TESS_INTERFACE_ID(IGraphListener, IID_IGraphListener);

// Implemented by a component that puts a filter of its own into the graph.
struct IGraphFilterProvider : IUnknown {
  virtual com::Ptr<IBaseFilter> GetFilter() = 0;
  virtual WideString GetName() = 0;
  virtual void NotifyFilter(TFilterOperation Operation, LONG_PTR Param) = 0;
};
TESS_INTERFACE_ID(IGraphFilterProvider, IID_IGraphFilterProvider);

class TFilterGraph;

// The components' event properties: the class library's method pointers
// (published, so form streams name their handlers), which also take any
// callable directly.
template <class Sig>
class TDSEvent;
template <class R, class... A>
class TDSEvent<R(A...)> : public TEvent<R(A...)> {
 public:
  using Base = TEvent<R(A...)>;
  TDSEvent() = default;
  TDSEvent(std::nullptr_t) {}
  TDSEvent(const Base& e) : Base(e) {}
  template <class F, class = std::enable_if_t<!std::is_base_of_v<Base, std::decay_t<F>> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                              std::is_invocable_r_v<R, F&, A...>>>
  TDSEvent(F f) : Base(Base::Func(std::move(f))) {}
};

// Event types.
typedef TDSEvent<void(TFilterGraph* Sender)> TGraphNotifyEvent;
typedef TDSEvent<void(TFilterGraph* Sender, LONG Event, LONG_PTR Param1, LONG_PTR Param2)> TOnDSEvent;
typedef TDSEvent<void(TFilterGraph* Sender, HRESULT Result, IBaseFilter* Renderer)> TOnGraphComplete;
typedef TDSEvent<void(TFilterGraph* Sender, HRESULT Result)> TOnDSResult;
typedef TDSEvent<void(TFilterGraph* Sender, LONG_PTR Operation, LONG_PTR Value)> TOnGraphStreamError;
typedef TDSEvent<void(TFilterGraph* Sender, WORD Width, WORD Height)> TOnGraphVideoSizeChanged;
typedef TDSEvent<void(TFilterGraph* Sender, bool Value)> TOnGraphFlag;
typedef TDSEvent<void(TFilterGraph* Sender, IBaseFilter* Renderer)> TOnGraphFilter;
typedef TDSEvent<void(TFilterGraph* Sender, const WideString& String1, const WideString& String2)> TOnGraphOleEvent;
typedef TDSEvent<void(TFilterGraph* Sender, IPin* PinSender, LONG_PTR Cookie)> TOnGraphStreamControl;
typedef TDSEvent<void(TFilterGraph* Sender, int64_t StreamTime, LONG_PTR NumSegment)> TOnGraphEndOfSegment;
typedef TDSEvent<void(TFilterGraph* Sender, IUnknown* Device, bool Removed)> TOnGraphDeviceLost;
typedef TDSEvent<void(TFilterGraph* Sender, IBaseFilter* From, LONG_PTR DeviceID)> TOnGraphTimeCodeAvailable;
typedef TDSEvent<void(TFilterGraph* Sender, LONG_PTR Value1, LONG_PTR Value2)> TOnGraphValues;
typedef TDSEvent<void(TFilterGraph* Sender, LONG_PTR Value)> TOnGraphValue;
typedef TDSEvent<void(TFilterGraph* Sender, LONG_PTR Stream, DWORD lcid, const WideString& Lang)> TOnDVDStreamChange;
typedef TDSEvent<void(TFilterGraph* Sender, float Rate)> TOnDVDPlaybackRateChange;
typedef TDSEvent<void(TFilterGraph* Sender, int Hours, int Minutes, int Seconds, int Frames, int FrameRate)>
    TOnDVDCurrentTime;
struct TDVDHMSFTimeCode {
  BYTE Hours, Minutes, Seconds, Frames;
};
typedef TDSEvent<void(TFilterGraph* Sender, TDVDHMSFTimeCode HMSF, int Hours, int Minutes, int Seconds,
                           int Frames, int FrameRate)>
    TOnDVDCurrentHMSFTime;
typedef TDSEvent<bool(IMoniker* Moniker, const WideString& FilterName, const GUID& ClassID)> TOnSelectedFilter;
typedef TDSEvent<bool(IBaseFilter* Filter, const GUID& ClassID)> TOnCreatedFilter;
typedef TDSEvent<bool(IPin* Pin)> TOnUnableToRender;

// The filter graph component. Besides the class library's interfaces it
// implements the graph builder's callbacks and the service by which a graph
// leads back to it; its media-side QueryInterface also answers for the graph
// objects while active.
class TFilterGraph : public TComponent,
                     public IAMGraphBuilderCallback,
                     public IAMFilterGraphCallback,
                     public IServiceProvider {
  TESS_CLASS(TFilterGraph, TComponent)
 public:
  explicit TFilterGraph(TComponent* owner = nullptr);
  ~TFilterGraph() override;
  static void DeclareProperties(TPropertyList& p);

  // The media side: the component's own interfaces, then (while active) the
  // graph objects of the mode. The component's lifetime belongs to its
  // owner: counting does not free it.
  HRESULT QueryInterface(const GUID& riid, void** ppv) override;
  ULONG AddRef() override { return ULONG(-1); }
  ULONG Release() override { return ULONG(-1); }
  // The class library's side: its interfaces first, then the same answers
  // as the media side for the same identifier.
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;

  // IAMGraphBuilderCallback / IAMFilterGraphCallback
  HRESULT SelectedFilter(IMoniker* Moniker) override;
  HRESULT CreatedFilter(IBaseFilter* Filter) override;
  HRESULT UnableToRender(IPin* Pin) override;
  // IServiceProvider
  HRESULT QueryService(const GUID& service, const GUID& riid, void** object) override;

  bool Play();
  bool Stop();
  HRESULT RenderFile(const WideString& FileName);

  bool Active() const { return active_; }
  void SetActive(bool value);
  bool AutoCreate() const { return autoCreate_; }
  void SetAutoCreate(bool value) { autoCreate_ = value; }
  TGraphMode Mode() const { return mode_; }
  void SetMode(TGraphMode value);
  bool GraphEdit() const { return graphEdit_; }
  void SetGraphEdit(bool value);
  const WideString& LogFile() const { return logFile_; }
  void SetLogFile(const WideString& value);
  bool LinearVolume() const { return linearVolume_; }
  void SetLinearVolume(bool value);
  int Volume() const { return volume_; }
  void SetVolume(int value);
  int Balance() const { return balance_; }
  void SetBalance(int value);
  double Rate() const { return rate_; }
  void SetRate(double value);

  void AddListener(IGraphListener* Listener);
  void RemoveListener(IGraphListener* Listener);
  void AddFilterProvider(IGraphFilterProvider* Provider);
  void RemoveFilterProvider(IGraphFilterProvider* Provider);
  int ListenerCount() const { return listeners_ ? int(listeners_->size()) : 0; }
  bool HasListenerList() const { return bool(listeners_); }

  // After the form was read: AutoCreate makes the graph (not while designing).
  void Loaded() override;
  // Called once per event taken from the graph.
  virtual void HandleGraphEvent(LONG Event, LONG_PTR Param1, LONG_PTR Param2);
  // The hidden event window: its handle and its window procedure.
  HWND EventWindow() const { return eventWindow_; }
  LRESULT EventWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The running-object-table registration (0 when not registered).
  DWORD RotCookie() const { return rotCookie_; }
  // The graph as made for the mode (empty while inactive).
  com::Ptr<IFilterGraph2> Graph() const { return graph_; }

  TGraphNotifyEvent OnActivate;
  TOnDSEvent OnDSEvent;
  TOnGraphComplete OnGraphComplete;
  TGraphNotifyEvent OnGraphUserAbort;
  TOnDSResult OnGraphErrorAbort;
  TOnGraphStreamError OnGraphStreamErrorStopped;
  TOnGraphStreamError OnGraphStreamErrorStillPlaying;
  TOnDSResult OnGraphErrorStillPlaying;
  TGraphNotifyEvent OnGraphPaletteChanged;
  TOnGraphVideoSizeChanged OnGraphVideoSizeChanged;
  TGraphNotifyEvent OnGraphQualityChange;
  TGraphNotifyEvent OnGraphClockChanged;
  TOnDSResult OnGraphPaused;
  TOnGraphFlag OnGraphOpeningFile;
  TOnGraphFlag OnGraphBufferingData;
  TOnGraphFilter OnGraphFullscreenLost;
  TOnGraphOleEvent OnGraphOleEvent;
  TOnGraphStreamControl OnGraphStreamControlStopped;
  TOnGraphStreamControl OnGraphStreamControlStarted;
  TOnGraphEndOfSegment OnGraphEndOfSegment;
  TOnGraphDeviceLost OnGraphDeviceLost;
  TGraphNotifyEvent OnGraphStepComplete;
  TOnGraphTimeCodeAvailable OnGraphTimeCodeAvailable;
  TOnGraphValues OnGraphEXTDeviceModeChange;
  TGraphNotifyEvent OnGraphChanged;
  TGraphNotifyEvent OnGraphClockUnset;
  TOnGraphValue OnGraphVMRRenderDevice;
  TOnGraphValues OnGraphSNDDevInError;
  TOnGraphValues OnGraphSNDDevOutError;

  TGraphNotifyEvent OnDVDDomainFirstPlay, OnDVDDomainVideoManagerMenu, OnDVDDomainVideoTitleSetMenu,
      OnDVDDomainTitle, OnDVDDomainStop;
  TOnGraphValue OnDVDTitleChange, OnDVDChapterStart;
  TOnDVDStreamChange OnDVDAudioStreamChange, OnDVDSubpictureStreamChange;
  TOnGraphValues OnDVDAngleChange, OnDVDButtonChange;
  TOnGraphValue OnDVDValidUOPSChange;
  TDSEvent<void(TFilterGraph* Sender, bool NoButtonAvailable, LONG_PTR Seconds)> OnDVDStillOn;
  TGraphNotifyEvent OnDVDStillOff;
  TOnDVDCurrentTime OnDVDCurrentTime;
  TGraphNotifyEvent OnDVDErrorUnexpected, OnDVDErrorCopyProtectFail, OnDVDErrorInvalidDVD1_0Disc,
      OnDVDErrorInvalidDiscRegion, OnDVDErrorLowParentalLevel, OnDVDErrorMacrovisionFail,
      OnDVDErrorIncompatibleSystemAndDecoderRegions, OnDVDErrorIncompatibleDiscAndDecoderRegions;
  TGraphNotifyEvent OnDVDWarningInvalidDVD1_0Disc, OnDVDWarningFormatNotSupported, OnDVDWarningIllegalNavCommand,
      OnDVDWarningOpen, OnDVDWarningSeek, OnDVDWarningRead;
  TGraphNotifyEvent OnDVDChapterAutoStop, OnDVDNoFP_PGC;
  TOnDVDPlaybackRateChange OnDVDPlaybackRateChange;
  TOnGraphValue OnDVDParentalLevelChange;
  TGraphNotifyEvent OnDVDPlaybackStopped;
  TOnGraphFlag OnDVDAnglesAvailable;
  TGraphNotifyEvent OnDVDPlayPeriodAutoStop;
  TOnGraphValue OnDVDButtonAutoActivated, OnDVDCMDStart, OnDVDCMDEnd;
  TGraphNotifyEvent OnDVDDiscEjected, OnDVDDiscInserted;
  TOnDVDCurrentHMSFTime OnDVDCurrentHMSFTime;
  TOnGraphFlag OnDVDKaraokeMode;

  TOnSelectedFilter OnSelectedFilter;
  TOnCreatedFilter OnCreatedFilter;
  TOnUnableToRender OnUnableToRender;

 private:
  void Notify(TGraphNotification Event, LONG_PTR Param);
  void AddProviderFilter(IGraphFilterProvider* p);
  void RemoveProviderFilter(IGraphFilterProvider* p);
  void CloseLog();
  void DrainEvents();

  bool active_ = false;
  bool autoCreate_ = false;
  HWND eventWindow_ = nullptr;
  TGraphMode mode_ = gmNormal;
  int volume_ = 10000;
  int balance_ = 0;
  double rate_ = 1.0;
  bool linearVolume_ = true;
  std::unique_ptr<std::vector<com::Ptr<IGraphFilterProvider>>> providers_;
  std::unique_ptr<std::vector<com::Ptr<IGraphListener>>> listeners_;
  com::Ptr<IFilterGraph2> graph_;
  com::Ptr<IUnknown> captureBuilder_;
  com::Ptr<IUnknown> dvdBuilder_;
  com::Ptr<IMediaEventEx> mediaEvent_;
  bool graphEdit_ = false;
  DWORD rotCookie_ = 0;
  WideString logFile_;
  int logFd_ = -1;
};

// The window message the graph posts to the component's event window.
constexpr UINT WM_GRAPHNOTIFY = 0x8000 + 1;

// The position track bar's logic: its timer tick, the seek on release of the
// thumb and its reactions to the graph. The control it drives (range and
// thumb position) and the timer it runs are given by the control layer.
class TDSTrackBarLogic : public IGraphListener {
 public:
  // What the logic needs of the track-bar control and of its timer.
  struct Control {
    std::function<void(int Min, int Max, int Position)> SetRange;  // Min, Max, Position in that order
    std::function<int()> Position;
    std::function<int()> Max;
    std::function<bool()> Enabled;
    // Kills timer 1 and, when interval > 0, sets it again; false when it could not be set.
    std::function<bool(UINT interval)> ResetTimer;
    std::function<void()> KillTimer;
  };
  typedef TDSEvent<void(TDSTrackBarLogic* Sender, DWORD CurrentPos, DWORD StopPos)> TTimerEvent;

  explicit TDSTrackBarLogic(Control control);
  virtual ~TDSTrackBarLogic();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ULONG(-1); }
  ULONG Release() override { return ULONG(-1); }
  void GraphEvent(LONG Event, LONG_PTR Param1, LONG_PTR Param2) override;
  void ControlEvent(TGraphNotification Event, LONG_PTR Param) override;

  TFilterGraph* FilterGraph() const { return filterGraph_; }
  void SetFilterGraph(TFilterGraph* value);
  // The bound graph component went away.
  void GraphRemoved();
  UINT TimerInterval() const { return interval_; }
  void SetTimerInterval(UINT value);
  void SetOnTimer(TTimerEvent handler);
  // Kills the timer and sets it again when it should run, as assigning the handler does.
  void RestartTimer() { UpdateTimer(); }
  bool TimerEnabled() const { return timerEnabled_; }
  bool ThumbHeld() const { return thumbHeld_; }
  bool HoldsSeeking() const { return bool(seeking_); }

  // One timer tick.
  virtual void Timer();
  // Mouse button down and up on the control (after the control's own handling).
  void MouseDown(bool leftButton);
  void MouseUp(bool leftButton);

 private:
  void UpdateTimer();
  void SetTimerEnabled(bool value);

  Control control_;
  TFilterGraph* filterGraph_ = nullptr;
  com::Ptr<IMediaSeeking> seeking_;
  UINT interval_ = 1000;
  TTimerEvent onTimer_;
  bool timerEnabled_ = false;
  bool thumbHeld_ = false;
};

// ---------------------------------------------------------------- video window

enum TVideoMode { vmNormal, vmVMR };
enum TVMRVideoMode { vmrWindowed, vmrWindowless, vmrRenderless };
enum TVMRPreference {
  vpForceOffscreen,
  vpForceOverlays,
  vpForceMixer,
  vpDoNotRenderColorKeyAndBorder,
  vpRestrictToInitialMonitor,
  vpPreferAGPMemWhenMixing,
};
// A set of TVMRPreference: bit (1 << preference), as the renderer takes it.
typedef DWORD TVMRPreferences;
constexpr TVMRPreferences VMRPreference(TVMRPreference p) { return TVMRPreferences(1u << unsigned(p)); }
// The same set in the class library's form (published properties).
using TVMRPreferenceSet = TSet<TVMRPreference>;

TESS_ENUM_NAMES(TVideoMode, "vmNormal", "vmVMR");
TESS_ENUM_NAMES(TVMRVideoMode, "vmrWindowed", "vmrWindowless", "vmrRenderless");
TESS_ENUM_NAMES(TVMRPreference, "vpForceOffscreen", "vpForceOverlays", "vpForceMixer",
                "vpDoNotRenderColorKeyAndBorder", "vpRestrictToInitialMonitor", "vpPreferAGPMemWhenMixing");

class TVideoWindowLogic;

// The mixing renderer's options of one video window.
class TVMROptions : public TPersistent {
  TESS_CLASS(TVMROptions, TPersistent)
 public:
  explicit TVMROptions(TVideoWindowLogic* owner) : owner_(owner) {}
  static void DeclareProperties(TPropertyList& p);
  TVMRVideoMode Mode() const { return mode_; }
  void SetMode(TVMRVideoMode value);
  DWORD Streams() const { return streams_; }
  void SetStreams(DWORD value);
  TVMRPreferences Preferences() const { return preferences_; }
  void SetPreferences(TVMRPreferences value);
  TVMRPreferenceSet PreferenceSet() const { return TVMRPreferenceSet::FromBits(preferences_); }
  void SetPreferenceSet(TVMRPreferenceSet value) { SetPreferences(TVMRPreferences(value.Bits())); }
  bool KeepAspectRatio() const { return keepAspectRatio_; }
  void SetKeepAspectRatio(bool value);

 private:
  friend class TVideoWindowLogic;
  TVideoWindowLogic* owner_;
  DWORD streams_ = 4;
  TVMRPreferences preferences_ = VMRPreference(vpForceMixer);
  TVMRVideoMode mode_ = vmrWindowed;
  bool keepAspectRatio_ = true;
};

// The video window's logic: it contributes the renderer to the bound graph,
// configures it and keeps its window placed (in the control's bounds or full
// screen). The control and its window are given by the control layer.
class TVideoWindowLogic : public IGraphListener, public IGraphFilterProvider {
 public:
  struct Host {
    std::function<WideString()> Name;
    std::function<HWND()> Handle;        // the control's own window
    std::function<HWND()> ParentHandle;  // the window of the control's parent
    std::function<RECT()> Bounds;        // Left, Top, Left + Width, Top + Height
    std::function<SIZE()> ScreenSize;
  };
  // Makes the renderless allocator for the control's window.
  typedef TDSEvent<HRESULT(HWND window, IVMRSurfaceAllocator9** allocator)> TAllocatorClass;

  explicit TVideoWindowLogic(Host host);
  virtual ~TVideoWindowLogic();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override { return ULONG(-1); }
  ULONG Release() override { return ULONG(-1); }
  void GraphEvent(LONG Event, LONG_PTR Param1, LONG_PTR Param2) override;
  void ControlEvent(TGraphNotification Event, LONG_PTR Param) override;
  com::Ptr<IBaseFilter> GetFilter() override { return baseFilter_; }
  WideString GetName() override { return host_.Name ? host_.Name() : WideString(); }
  void NotifyFilter(TFilterOperation Operation, LONG_PTR Param) override;

  TVideoMode Mode() const { return mode_; }
  void SetMode(TVideoMode value);
  TVMROptions& VMROptions() { return *options_; }
  TVMROptions* Options() const { return options_.get(); }
  TFilterGraph* FilterGraph() const { return filterGraph_; }
  void SetFilterGraph(TFilterGraph* value);
  void GraphRemoved() { filterGraph_ = nullptr; }
  bool FullScreen() const { return fullScreen_; }
  void SetFullScreen(bool value);
  bool FullScreenTopMost() const { return fullScreenTopMost_; }
  void SetFullScreenTopMost(bool value);
  bool InFullScreen() const { return inFullScreen_; }
  // The styles read from the control's own window once the form has loaded.
  void Loaded(LONG style, LONG exStyle);
  // Placement after a resize of the control.
  void Resized();
  void SetVisible(bool value);
  TAllocatorClass AllocatorClass;
  DWORD_PTR RenderlessUserID = 0xACDCACDC;

  com::Ptr<IVideoWindow> VideoWindow() const { return videoWindow_; }
  com::Ptr<IVMRWindowlessControl9> WindowlessControl() const { return windowless_; }

 private:
  friend class TVMROptions;
  bool RendererConnected();
  void Rebuild();
  void ApplyAspectRatio();
  void ShowInOwner();

  Host host_;
  TVideoMode mode_ = vmNormal;
  std::unique_ptr<TVMROptions> options_;
  com::Ptr<IBaseFilter> baseFilter_;
  com::Ptr<IVideoWindow> videoWindow_;
  com::Ptr<IVMRWindowlessControl9> windowless_;
  bool fullScreen_ = false;
  TFilterGraph* filterGraph_ = nullptr;
  LONG savedStyle_ = 0;
  LONG savedExStyle_ = 0;
  bool fullScreenTopMost_ = false;
  bool inFullScreen_ = false;
  com::Ptr<IVMRSurfaceAllocator9> allocator_;
};

// ---------------------------------------------------------------- controls

using TTimerEvent = TEvent<void(TObject* Sender, DWORD CurrentPos, DWORD StopPos)>;

// The track bar that follows the position of a playing graph and seeks
// there when the user lets go of the thumb. Its timer runs on a hidden
// window of its own while the graph plays.
class TDSTrackBar : public TTrackBar {
  TESS_CLASS(TDSTrackBar, TTrackBar)
 public:
  explicit TDSTrackBar(TComponent* owner);
  ~TDSTrackBar() override;
  static void DeclareProperties(TPropertyList& p);

  TFilterGraph* FilterGraph() const { return logic_->FilterGraph(); }
  void SetFilterGraph(TFilterGraph* value);
  unsigned TimerInterval() const { return logic_->TimerInterval(); }
  void SetTimerInterval(unsigned value) { logic_->SetTimerInterval(value); }
  // Raised on every tick with the position and the duration in milliseconds.
  // Published (a form stream names its handler).
  const TTimerEvent& OnTimer() const { return onTimer_; }
  // Assigning the handler restarts the timer.
  void SetOnTimer(TTimerEvent handler);
  // One tick (called for each timer message).
  virtual void Timer();

  TDSTrackBarLogic& Logic() { return *logic_; }

 protected:
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void Notification(TComponent* c, TOperation op) override;

 private:
  TTimerEvent onTimer_;
  HWND timerWindow_ = nullptr;
  WNDPROC timerProc_ = nullptr;
  std::unique_ptr<TDSTrackBarLogic> logic_;
};

// The control the picture of a graph is shown in: it puts the video renderer
// into the bound graph and keeps the renderer's window over its own bounds,
// or over the whole screen in full-screen mode.
class TVideoWindow : public TCustomControl {
  TESS_CLASS(TVideoWindow, TCustomControl)
 public:
  explicit TVideoWindow(TComponent* owner);
  ~TVideoWindow() override;
  static void DeclareProperties(TPropertyList& p);

  TVideoMode Mode() const { return logic_->Mode(); }
  void SetMode(TVideoMode value) { logic_->SetMode(value); }
  TVMROptions* VMROptions() const { return logic_->Options(); }
  TFilterGraph* FilterGraph() const { return logic_->FilterGraph(); }
  void SetFilterGraph(TFilterGraph* value);
  bool FullScreen() const { return logic_->FullScreen(); }
  void SetFullScreen(bool value) { logic_->SetFullScreen(value); }
  bool FullScreenTopMost() const { return logic_->FullScreenTopMost(); }
  void SetFullScreenTopMost(bool value) { logic_->SetFullScreenTopMost(value); }
  bool InFullScreen() const { return logic_->InFullScreen(); }
  // The renderer's window (a window of this control's parent, titled with the
  // control's name) while a windowed renderer is held; otherwise the
  // handle of the control's canvas.
  HWND VideoHandle() const;
  uintptr_t VideoHandleValue() const { return reinterpret_cast<uintptr_t>(VideoHandle()); }
  // The renderless mode's allocator maker.
  TVideoWindowLogic::TAllocatorClass& AllocatorClass() { return logic_->AllocatorClass; }

  TNotifyEvent OnPaint;
  TVideoWindowLogic& Logic() { return *logic_; }

  void WndProc(TMessage& message) override;
  void Loaded() override;
  // A move without a change of size places the picture again too.
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void CreateWnd() override;
  void Paint(HDC dc) override;
  void Resize() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void Notification(TComponent* c, TOperation op) override;

 private:
  void ReadStyles();
  void KeepUnderTheRenderer();
  std::unique_ptr<TVideoWindowLogic> logic_;
};

// The one-time set-up the program makes at start-up, on the user-interface
// thread and before any form with playback components is made: graph events
// and renderer windows then go through the window system, and the
// components' classes are known to form streams.
void InstallPlaybackWindowSupport();
