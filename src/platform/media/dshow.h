// The media graph's interfaces, identifiers, result and event codes, as the
// system's playback code calls them. Graphs are built in process by
// CoCreateInstance(CLSID_FilterGraph); everything runs over FFmpeg.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/media/com.h"
#include "platform/rtl/windef.h"

namespace gdi { struct Surface; }

typedef int64_t REFERENCE_TIME;  // 100 ns units
typedef int64_t LONGLONG;
typedef LONG_PTR OAHWND;
typedef LONG OAEVENT;
typedef LONG OAFilterState;
typedef WCHAR* BSTR;

// ---------------------------------------------------------------- result codes

constexpr HRESULT VFW_S_PARTIAL_RENDER = 0x00040242;
constexpr HRESULT VFW_S_VIDEO_NOT_RENDERED = 0x00040257;
constexpr HRESULT VFW_S_AUDIO_NOT_RENDERED = 0x00040258;
constexpr HRESULT VFW_S_STATE_INTERMEDIATE = 0x00040237;
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = HRESULT(0x80040200);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = HRESULT(0x80040204);
constexpr HRESULT VFW_E_NOT_CONNECTED = HRESULT(0x80040209);
constexpr HRESULT VFW_E_NO_INTERFACE = HRESULT(0x80040215);
constexpr HRESULT VFW_E_NOT_FOUND = HRESULT(0x80040216);
constexpr HRESULT VFW_E_CANNOT_CONNECT = HRESULT(0x80040217);
constexpr HRESULT VFW_E_CANNOT_RENDER = HRESULT(0x80040218);
constexpr HRESULT VFW_E_NOT_STOPPED = HRESULT(0x80040224);
constexpr HRESULT VFW_E_WRONG_STATE = HRESULT(0x80040227);
constexpr HRESULT VFW_E_START_TIME_AFTER_END = HRESULT(0x80040228);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = HRESULT(0x8004022F);
constexpr HRESULT VFW_E_NO_TIME_FORMAT = HRESULT(0x80040236);
constexpr HRESULT VFW_E_UNKNOWN_FILE_TYPE = HRESULT(0x80040240);
constexpr HRESULT VFW_E_CANNOT_LOAD_SOURCE_FILTER = HRESULT(0x80040241);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = HRESULT(0x80040256);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = HRESULT(0x8004025F);
constexpr HRESULT VFW_E_UNSUPPORTED_STREAM = HRESULT(0x80040265);
constexpr HRESULT VFW_E_UNSUPPORTED_AUDIO = HRESULT(0x8004025C);
constexpr HRESULT VFW_E_UNSUPPORTED_VIDEO = HRESULT(0x8004025D);
constexpr HRESULT VFW_E_VMR_NOT_IN_MIXER_MODE = HRESULT(0x8004028B);
constexpr HRESULT VFW_E_DVD_OPERATION_INHIBITED = HRESULT(0x80040276);
constexpr HRESULT E_FILE_NOT_FOUND = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
constexpr HRESULT E_PATH_NOT_FOUND = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

// The platform's text for a result code (also for the general codes the
// media layer returns). Unknown codes give a generic text. The text is
// truncated to fit the buffer (maxLen counts the terminating NUL).
// Returns the number of characters written, without the NUL.
DWORD AMGetErrorTextA(HRESULT hr, char* buffer, DWORD maxLen);
DWORD AMGetErrorTextW(HRESULT hr, WCHAR* buffer, DWORD maxLen);

// ---------------------------------------------------------------- event codes

constexpr LONG EC_COMPLETE = 0x01;
constexpr LONG EC_USERABORT = 0x02;
constexpr LONG EC_ERRORABORT = 0x03;
constexpr LONG EC_TIME = 0x04;
constexpr LONG EC_REPAINT = 0x05;
constexpr LONG EC_STREAM_ERROR_STOPPED = 0x06;
constexpr LONG EC_STREAM_ERROR_STILLPLAYING = 0x07;
constexpr LONG EC_ERROR_STILLPLAYING = 0x08;
constexpr LONG EC_PALETTE_CHANGED = 0x09;
constexpr LONG EC_VIDEO_SIZE_CHANGED = 0x0A;
constexpr LONG EC_QUALITY_CHANGE = 0x0B;
constexpr LONG EC_SHUTTING_DOWN = 0x0C;
constexpr LONG EC_CLOCK_CHANGED = 0x0D;
constexpr LONG EC_PAUSED = 0x0E;
constexpr LONG EC_OPENING_FILE = 0x10;
constexpr LONG EC_BUFFERING_DATA = 0x11;
constexpr LONG EC_FULLSCREEN_LOST = 0x12;
constexpr LONG EC_ACTIVATE = 0x13;
constexpr LONG EC_NEED_RESTART = 0x14;
constexpr LONG EC_WINDOW_DESTROYED = 0x15;
constexpr LONG EC_DISPLAY_CHANGED = 0x16;
constexpr LONG EC_STARVATION = 0x17;
constexpr LONG EC_OLE_EVENT = 0x18;
constexpr LONG EC_NOTIFY_WINDOW = 0x19;
constexpr LONG EC_STREAM_CONTROL_STOPPED = 0x1A;
constexpr LONG EC_STREAM_CONTROL_STARTED = 0x1B;
constexpr LONG EC_END_OF_SEGMENT = 0x1C;
constexpr LONG EC_SEGMENT_STARTED = 0x1D;
constexpr LONG EC_LENGTH_CHANGED = 0x1E;
constexpr LONG EC_DEVICE_LOST = 0x1F;
constexpr LONG EC_STEP_COMPLETE = 0x24;
constexpr LONG EC_TIMECODE_AVAILABLE = 0x30;
constexpr LONG EC_EXTDEVICE_MODE_CHANGE = 0x31;
constexpr LONG EC_STATE_CHANGE = 0x32;
constexpr LONG EC_GRAPH_CHANGED = 0x50;
constexpr LONG EC_CLOCK_UNSET = 0x51;
constexpr LONG EC_VMR_RENDERDEVICE_SET = 0x53;
constexpr LONG EC_VMR_SURFACE_FLIPPED = 0x54;
constexpr LONG EC_VMR_RECONNECTION_FAILED = 0x55;
constexpr LONG EC_DVD_DOMAIN_CHANGE = 0x101;
constexpr LONG EC_DVD_TITLE_CHANGE = 0x102;
constexpr LONG EC_DVD_CHAPTER_START = 0x103;
constexpr LONG EC_DVD_AUDIO_STREAM_CHANGE = 0x104;
constexpr LONG EC_DVD_SUBPICTURE_STREAM_CHANGE = 0x105;
constexpr LONG EC_DVD_ANGLE_CHANGE = 0x106;
constexpr LONG EC_DVD_BUTTON_CHANGE = 0x107;
constexpr LONG EC_DVD_VALID_UOPS_CHANGE = 0x108;
constexpr LONG EC_DVD_STILL_ON = 0x109;
constexpr LONG EC_DVD_STILL_OFF = 0x10A;
constexpr LONG EC_DVD_CURRENT_TIME = 0x10B;
constexpr LONG EC_DVD_ERROR = 0x10C;
constexpr LONG EC_DVD_WARNING = 0x10D;
constexpr LONG EC_DVD_CHAPTER_AUTOSTOP = 0x10E;
constexpr LONG EC_DVD_NO_FP_PGC = 0x10F;
constexpr LONG EC_DVD_PLAYBACK_RATE_CHANGE = 0x110;
constexpr LONG EC_DVD_PARENTAL_LEVEL_CHANGE = 0x111;
constexpr LONG EC_DVD_PLAYBACK_STOPPED = 0x112;
constexpr LONG EC_DVD_ANGLES_AVAILABLE = 0x113;
constexpr LONG EC_DVD_PLAYPERIOD_AUTOSTOP = 0x114;
constexpr LONG EC_DVD_BUTTON_AUTO_ACTIVATED = 0x115;
constexpr LONG EC_DVD_CMD_START = 0x116;
constexpr LONG EC_DVD_CMD_END = 0x117;
constexpr LONG EC_DVD_DISC_EJECTED = 0x118;
constexpr LONG EC_DVD_DISC_INSERTED = 0x119;
constexpr LONG EC_DVD_CURRENT_HMSF_TIME = 0x11A;
constexpr LONG EC_DVD_KARAOKE_MODE = 0x11B;
constexpr LONG EC_SNDDEV_IN_ERROR = 0x200;
constexpr LONG EC_SNDDEV_OUT_ERROR = 0x201;

constexpr LONG AM_MEDIAEVENT_NONOTIFY = 0x01;

// ---------------------------------------------------------------- enums and structs

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };
enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

// Seeking flags.
constexpr DWORD AM_SEEKING_NoPositioning = 0x0;
constexpr DWORD AM_SEEKING_AbsolutePositioning = 0x1;
constexpr DWORD AM_SEEKING_RelativePositioning = 0x2;
constexpr DWORD AM_SEEKING_IncrementalPositioning = 0x3;
constexpr DWORD AM_SEEKING_PositioningBitsMask = 0x3;
constexpr DWORD AM_SEEKING_SeekToKeyFrame = 0x4;
constexpr DWORD AM_SEEKING_ReturnTime = 0x8;
// Seeking capabilities.
constexpr DWORD AM_SEEKING_CanSeekAbsolute = 0x1;
constexpr DWORD AM_SEEKING_CanSeekForwards = 0x2;
constexpr DWORD AM_SEEKING_CanSeekBackwards = 0x4;
constexpr DWORD AM_SEEKING_CanGetCurrentPos = 0x8;
constexpr DWORD AM_SEEKING_CanGetStopPos = 0x10;
constexpr DWORD AM_SEEKING_CanGetDuration = 0x20;

constexpr LONG OATRUE = -1;
constexpr LONG OAFALSE = 0;

// VMR-9 modes and preferences.
constexpr DWORD VMR9Mode_Windowed = 1;
constexpr DWORD VMR9Mode_Windowless = 2;
constexpr DWORD VMR9Mode_Renderless = 4;
constexpr DWORD RenderPrefs9_DoNotRenderBorder = 0x1;
constexpr DWORD RenderPrefs9_Mask = 0x1;
constexpr DWORD MixerPref9_ForceMixer = 0x4;  // kept in the preferences the renderer reports
constexpr DWORD VMR9ARMode_None = 0;
constexpr DWORD VMR9ARMode_LetterBox = 1;
constexpr DWORD MAX_MIXER_STREAMS = 16;

struct AM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
};

struct IFilterGraph;
struct IBaseFilter;
struct IPin;

struct PIN_INFO {
  IBaseFilter* pFilter;  // counted: the caller releases it
  PIN_DIRECTION dir;
  WCHAR achName[128];
};

struct FILTER_INFO {
  WCHAR achName[128];
  IFilterGraph* pGraph;  // counted: the caller releases it (null when not in a graph)
};

// ---------------------------------------------------------------- identifiers

inline constexpr GUID CLSID_FilterGraph{0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID CLSID_VideoRenderer{0x70E102B0, 0x5556, 0x11CE, {0x97, 0xC0, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID CLSID_VideoMixingRenderer9{0x51B4ABF3, 0x748F, 0x4E3B, {0xA2, 0x76, 0xC8, 0x28, 0x33, 0x0E, 0x92, 0x6A}};
inline constexpr GUID CLSID_DSoundRender{0x79376820, 0x07D0, 0x11CF, {0xA2, 0x4D, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x67}};
inline constexpr GUID CLSID_CaptureGraphBuilder2{0xBF87B6E1, 0x8C27, 0x11D0, {0xB3, 0xF0, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr GUID CLSID_DvdGraphBuilder{0xFCC152B7, 0xF372, 0x11D0, {0x8E, 0x00, 0x00, 0xC0, 0x4F, 0xD7, 0xC0, 0x8B}};
// The file source and the decoders of this media layer.
inline constexpr GUID CLSID_MediaFileSource{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x40, 0x01}};
inline constexpr GUID CLSID_MediaVideoDecoder{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x40, 0x02}};
inline constexpr GUID CLSID_MediaAudioDecoder{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x40, 0x03}};

inline constexpr GUID MEDIATYPE_Video{0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIATYPE_Audio{0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
inline constexpr GUID MEDIATYPE_Stream{0xE436EB83, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID TIME_FORMAT_MEDIA_TIME{0x7B785574, 0x8C82, 0x11CF, {0xBC, 0x0C, 0x00, 0xAA, 0x00, 0xAC, 0x74, 0xF6}};
inline constexpr GUID TIME_FORMAT_NONE{};

inline constexpr GUID IID_IPin{0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IEnumPins{0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IEnumFilters{0x56A86893, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaFilter{0x56A86899, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBaseFilter{0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IFilterGraph{0x56A8689F, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IGraphBuilder{0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IFilterGraph2{0x36B73882, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
inline constexpr GUID IID_IMediaControl{0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBasicAudio{0x56A868B3, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IVideoWindow{0x56A868B4, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IBasicVideo{0x56A868B5, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaEvent{0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaEventEx{0x56A868C0, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IMediaSeeking{0x36B73880, 0xC2C8, 0x11CF, {0x8B, 0x46, 0x00, 0x80, 0x5F, 0x6C, 0xEF, 0x60}};
inline constexpr GUID IID_IObjectWithSite{0xFC4801A3, 0x2BA9, 0x11CF, {0xA2, 0x29, 0x00, 0xAA, 0x00, 0x3D, 0x73, 0x52}};
inline constexpr GUID IID_IServiceProvider{0x6D5140C1, 0x7436, 0x11CE, {0x80, 0x34, 0x00, 0xAA, 0x00, 0x60, 0x09, 0xFA}};
inline constexpr GUID IID_IAMGraphBuilderCallback{0x4995F511, 0x9DDB, 0x4F12, {0xBD, 0x3B, 0xF0, 0x46, 0x11, 0x80, 0x7B, 0x79}};
inline constexpr GUID IID_IAMFilterGraphCallback{0x56A868FD, 0x0AD4, 0x11CE, {0xB0, 0xA3, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID IID_IVMRFilterConfig9{0x5A804648, 0x4F66, 0x4867, {0x9C, 0x43, 0x4F, 0x5C, 0x82, 0x2C, 0xF1, 0xB8}};
inline constexpr GUID IID_IVMRWindowlessControl9{0x8F537D09, 0xF85E, 0x4414, {0xB2, 0x3B, 0x50, 0x2E, 0x54, 0xC7, 0x99, 0x27}};
inline constexpr GUID IID_IVMRAspectRatioControl9{0x00D96C29, 0xBBDE, 0x4EFC, {0x99, 0x01, 0xBB, 0x50, 0x36, 0x39, 0x21, 0x46}};
inline constexpr GUID IID_IVMRSurfaceAllocatorNotify9{0xDCA3F5DF, 0xBB3A, 0x4D03, {0xBD, 0x81, 0x84, 0x61, 0x4B, 0xFB, 0xFA, 0x0C}};
inline constexpr GUID IID_IVMRSurfaceAllocator9{0x8D5148EA, 0x3F5D, 0x46CF, {0x9D, 0xF1, 0xD1, 0xB8, 0x96, 0xEE, 0xDB, 0x1F}};
inline constexpr GUID IID_IVideoFrameAccess{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x41, 0x01}};

// ---------------------------------------------------------------- interfaces

struct IEnumPins : IUnknown {
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** out) = 0;
};

struct IEnumFilters : IUnknown {
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** out) = 0;
};

struct IPin : IUnknown {
  virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT Disconnect() = 0;  // S_FALSE when not connected
  virtual HRESULT ConnectedTo(IPin** pin) = 0;  // VFW_E_NOT_CONNECTED when not connected
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  virtual HRESULT QueryId(WideString* id) = 0;
};

struct IMediaFilter : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Run(REFERENCE_TIME start) = 0;
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
};

struct IBaseFilter : IMediaFilter {
  virtual HRESULT EnumPins(IEnumPins** e) = 0;
  virtual HRESULT FindPin(LPCWSTR id, IPin** pin) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
  virtual HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) = 0;
  virtual HRESULT QueryVendorInfo(WideString* info) = 0;
};

struct IFilterGraph : IUnknown {
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  virtual HRESULT EnumFilters(IEnumFilters** e) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* mt) = 0;
  virtual HRESULT Reconnect(IPin* pin) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;
  virtual HRESULT SetDefaultSyncSource() = 0;
};

struct IGraphBuilder : IFilterGraph {
  virtual HRESULT Connect(IPin* out, IPin* in) = 0;
  virtual HRESULT Render(IPin* out) = 0;
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
  virtual HRESULT AddSourceFilter(LPCWSTR file, LPCWSTR filterName, IBaseFilter** filter) = 0;
  // A file descriptor the graph writes its log to (0 stops logging).
  virtual HRESULT SetLogFile(DWORD_PTR file) = 0;
  virtual HRESULT Abort() = 0;
  virtual HRESULT ShouldOperationContinue() = 0;
};

struct IFilterGraph2 : IGraphBuilder {
  virtual HRESULT RenderEx(IPin* out, DWORD flags, DWORD* context) = 0;
};

struct IMediaControl : IUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
  virtual HRESULT RenderFile(LPCWSTR file) = 0;
  virtual HRESULT StopWhenReady() = 0;
};

struct IMediaSeeking : IUnknown {
  virtual HRESULT GetCapabilities(DWORD* caps) = 0;
  virtual HRESULT CheckCapabilities(DWORD* caps) = 0;
  virtual HRESULT IsFormatSupported(const GUID* format) = 0;
  virtual HRESULT QueryPreferredFormat(GUID* format) = 0;
  virtual HRESULT GetTimeFormat(GUID* format) = 0;
  virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
  virtual HRESULT SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                    const GUID* sourceFormat) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
  virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;
  virtual HRESULT GetPreroll(LONGLONG* preroll) = 0;
};

struct IMediaEvent : IUnknown {
  virtual HRESULT GetEventHandle(OAEVENT* handle) = 0;
  // Takes the oldest event; waits up to msTimeout (INFINITE = forever) for
  // one. E_ABORT when none arrived in time.
  virtual HRESULT GetEvent(LONG* code, LONG_PTR* param1, LONG_PTR* param2, LONG msTimeout) = 0;
  virtual HRESULT WaitForCompletion(LONG msTimeout, LONG* code) = 0;
  virtual HRESULT CancelDefaultHandling(LONG code) = 0;
  virtual HRESULT RestoreDefaultHandling(LONG code) = 0;
  virtual HRESULT FreeEventParams(LONG code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  virtual HRESULT SetNotifyWindow(OAHWND window, LONG msg, LONG_PTR instanceData) = 0;
  virtual HRESULT SetNotifyFlags(LONG flags) = 0;
  virtual HRESULT GetNotifyFlags(LONG* flags) = 0;
};

struct IBasicAudio : IUnknown {
  virtual HRESULT put_Volume(LONG volume) = 0;    // hundredths of a decibel, -10000..0
  virtual HRESULT get_Volume(LONG* volume) = 0;
  virtual HRESULT put_Balance(LONG balance) = 0;  // -10000..10000
  virtual HRESULT get_Balance(LONG* balance) = 0;
};

struct IBasicVideo : IUnknown {
  virtual HRESULT get_AvgTimePerFrame(REFERENCE_TIME* t) = 0;
  virtual HRESULT get_VideoWidth(LONG* w) = 0;
  virtual HRESULT get_VideoHeight(LONG* h) = 0;
  virtual HRESULT GetVideoSize(LONG* w, LONG* h) = 0;
};

// The window a windowed renderer shows its picture in. The renderer keeps
// this state; the window system places and draws the window from it.
struct IVideoWindow : IUnknown {
  virtual HRESULT put_Caption(const WideString& caption) = 0;
  virtual HRESULT get_Caption(WideString* caption) = 0;
  virtual HRESULT put_WindowStyle(LONG style) = 0;
  virtual HRESULT get_WindowStyle(LONG* style) = 0;
  virtual HRESULT put_WindowStyleEx(LONG style) = 0;
  virtual HRESULT get_WindowStyleEx(LONG* style) = 0;
  virtual HRESULT put_AutoShow(LONG autoShow) = 0;
  virtual HRESULT get_AutoShow(LONG* autoShow) = 0;
  virtual HRESULT put_WindowState(LONG state) = 0;
  virtual HRESULT get_WindowState(LONG* state) = 0;
  virtual HRESULT put_Visible(LONG visible) = 0;
  virtual HRESULT get_Visible(LONG* visible) = 0;
  virtual HRESULT put_Left(LONG v) = 0;
  virtual HRESULT get_Left(LONG* v) = 0;
  virtual HRESULT put_Top(LONG v) = 0;
  virtual HRESULT get_Top(LONG* v) = 0;
  virtual HRESULT put_Width(LONG v) = 0;
  virtual HRESULT get_Width(LONG* v) = 0;
  virtual HRESULT put_Height(LONG v) = 0;
  virtual HRESULT get_Height(LONG* v) = 0;
  virtual HRESULT put_Owner(OAHWND owner) = 0;
  virtual HRESULT get_Owner(OAHWND* owner) = 0;
  virtual HRESULT put_MessageDrain(OAHWND drain) = 0;
  virtual HRESULT get_MessageDrain(OAHWND* drain) = 0;
  virtual HRESULT put_BorderColor(LONG color) = 0;
  virtual HRESULT get_BorderColor(LONG* color) = 0;
  virtual HRESULT put_FullScreenMode(LONG mode) = 0;
  virtual HRESULT get_FullScreenMode(LONG* mode) = 0;
  virtual HRESULT SetWindowForeground(LONG focus) = 0;
  virtual HRESULT NotifyOwnerMessage(OAHWND window, LONG msg, LONG_PTR wParam, LONG_PTR lParam) = 0;
  virtual HRESULT SetWindowPosition(LONG left, LONG top, LONG width, LONG height) = 0;
  virtual HRESULT GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height) = 0;
  virtual HRESULT HideCursor(LONG hide) = 0;
  virtual HRESULT IsCursorHidden(LONG* hidden) = 0;
};

struct IObjectWithSite : IUnknown {
  virtual HRESULT SetSite(IUnknown* site) = 0;
  virtual HRESULT GetSite(REFIID riid, void** site) = 0;
};

struct IServiceProvider : IUnknown {
  virtual HRESULT QueryService(REFGUID service, REFIID riid, void** object) = 0;
};

struct IAMGraphBuilderCallback : IUnknown {
  virtual HRESULT SelectedFilter(IMoniker* moniker) = 0;
  virtual HRESULT CreatedFilter(IBaseFilter* filter) = 0;
};

struct IAMFilterGraphCallback : IUnknown {
  virtual HRESULT UnableToRender(IPin* pin) = 0;
};

struct IVMRFilterConfig9 : IUnknown {
  virtual HRESULT SetNumberOfStreams(DWORD streams) = 0;
  virtual HRESULT GetNumberOfStreams(DWORD* streams) = 0;
  virtual HRESULT SetRenderingPrefs(DWORD prefs) = 0;
  virtual HRESULT GetRenderingPrefs(DWORD* prefs) = 0;
  virtual HRESULT SetRenderingMode(DWORD mode) = 0;
  virtual HRESULT GetRenderingMode(DWORD* mode) = 0;
};

struct IVMRWindowlessControl9 : IUnknown {
  virtual HRESULT GetNativeVideoSize(LONG* width, LONG* height, LONG* arWidth, LONG* arHeight) = 0;
  virtual HRESULT SetVideoPosition(const RECT* source, const RECT* dest) = 0;
  virtual HRESULT GetVideoPosition(RECT* source, RECT* dest) = 0;
  virtual HRESULT SetVideoClippingWindow(HWND window) = 0;
  virtual HRESULT RepaintVideo(HWND window, HDC dc) = 0;
  virtual HRESULT DisplayModeChanged() = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
};

struct IVMRAspectRatioControl9 : IUnknown {
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
};

struct IVMRSurfaceAllocator9;
struct IVMRSurfaceAllocatorNotify9 : IUnknown {
  virtual HRESULT AdviseSurfaceAllocator(DWORD_PTR userId, IVMRSurfaceAllocator9* allocator) = 0;
};

// A renderless mixing renderer hands each picture to its allocator.
struct IVMRSurfaceAllocator9 : IUnknown {
  virtual HRESULT AdviseNotify(IVMRSurfaceAllocatorNotify9* notify) = 0;
  virtual HRESULT PresentImage(DWORD_PTR userId, const gdi::Surface& picture, REFERENCE_TIME start) = 0;
  virtual HRESULT TerminateDevice(DWORD_PTR userId) = 0;
};

// What a video renderer offers the window layer: the latest decoded picture
// (0x00RRGGBB, top row first) and where it should be shown.
struct IVideoFrameAccess : IUnknown {
  // S_FALSE with an empty surface when no frame was decoded yet.
  virtual HRESULT GetLatestFrame(gdi::Surface* frame) = 0;
  // Frames shown since the renderer joined its graph.
  virtual HRESULT GetFrameCount(LONGLONG* count) = 0;
  // Frames dropped because they came too late.
  virtual HRESULT GetDroppedCount(LONGLONG* count) = 0;
  // True when the picture is letterboxed into the destination (aspect kept).
  virtual HRESULT GetKeepAspect(BOOL* keep) = 0;
  // Asks for msg (wParam 0, lParam the frame count) to be posted to target
  // when a new picture is there. One notice waits for the picture to be
  // taken with GetLatestFrame before the next is posted. Null target: none.
  virtual HRESULT SetFrameNotify(HWND target, UINT msg) = 0;
  // Hands draw the latest picture made for a destination of width x height
  // (letterboxed when the aspect is kept): the picture and where it lies in
  // the destination. Later pictures are converted straight to that size as
  // they are decoded, so a paint only copies them. Takes the picture as
  // GetLatestFrame does (for the notices); S_FALSE, and no call of draw,
  // when no frame was decoded yet.
  virtual HRESULT DrawPicture(LONG width, LONG height,
                              const std::function<void(const gdi::Surface& picture, const RECT& where)>& draw) = 0;
};

TESS_INTERFACE_ID(IPin, IID_IPin);
TESS_INTERFACE_ID(IEnumPins, IID_IEnumPins);
TESS_INTERFACE_ID(IEnumFilters, IID_IEnumFilters);
TESS_INTERFACE_ID(IMediaFilter, IID_IMediaFilter);
TESS_INTERFACE_ID(IBaseFilter, IID_IBaseFilter);
TESS_INTERFACE_ID(IFilterGraph, IID_IFilterGraph);
TESS_INTERFACE_ID(IGraphBuilder, IID_IGraphBuilder);
TESS_INTERFACE_ID(IFilterGraph2, IID_IFilterGraph2);
TESS_INTERFACE_ID(IMediaControl, IID_IMediaControl);
TESS_INTERFACE_ID(IMediaSeeking, IID_IMediaSeeking);
TESS_INTERFACE_ID(IMediaEvent, IID_IMediaEvent);
TESS_INTERFACE_ID(IMediaEventEx, IID_IMediaEventEx);
TESS_INTERFACE_ID(IBasicAudio, IID_IBasicAudio);
TESS_INTERFACE_ID(IBasicVideo, IID_IBasicVideo);
TESS_INTERFACE_ID(IVideoWindow, IID_IVideoWindow);
TESS_INTERFACE_ID(IObjectWithSite, IID_IObjectWithSite);
TESS_INTERFACE_ID(IServiceProvider, IID_IServiceProvider);
TESS_INTERFACE_ID(IAMGraphBuilderCallback, IID_IAMGraphBuilderCallback);
TESS_INTERFACE_ID(IAMFilterGraphCallback, IID_IAMFilterGraphCallback);
TESS_INTERFACE_ID(IVMRFilterConfig9, IID_IVMRFilterConfig9);
TESS_INTERFACE_ID(IVMRWindowlessControl9, IID_IVMRWindowlessControl9);
TESS_INTERFACE_ID(IVMRAspectRatioControl9, IID_IVMRAspectRatioControl9);
TESS_INTERFACE_ID(IVMRSurfaceAllocatorNotify9, IID_IVMRSurfaceAllocatorNotify9);
TESS_INTERFACE_ID(IVMRSurfaceAllocator9, IID_IVMRSurfaceAllocator9);
TESS_INTERFACE_ID(IVideoFrameAccess, IID_IVideoFrameAccess);

namespace media {

// How the graph's worker threads reach the owner of a graph: the window
// system installs a channel that posts to its message queue. Until one is
// installed, a process-local queue serves: targets registered here receive
// their posted messages when the owner's thread pumps them.
class OwnerChannel {
 public:
  virtual ~OwnerChannel() = default;
  // Thread-safe; false when the target does not exist.
  virtual bool Post(HWND target, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};
// Installs a channel (nullptr restores the built-in queue). Returns the previous one.
OwnerChannel* SetOwnerChannel(OwnerChannel* channel);
bool PostToOwner(HWND target, UINT msg, WPARAM wParam, LPARAM lParam);

// The built-in queue's targets: a callable that receives the messages.
typedef std::function<LRESULT(UINT msg, WPARAM wParam, LPARAM lParam)> MessageTargetProc;
HWND RegisterMessageTarget(MessageTargetProc proc);
void UnregisterMessageTarget(HWND target);
// With the window system installed, targets are hidden windows of the
// calling thread instead, and their messages come through its queue.
struct MessageTargetWindows {
  std::function<HWND(MessageTargetProc proc)> create;
  std::function<void(HWND target)> destroy;
};
void SetMessageTargetWindows(MessageTargetWindows windows);
// Delivers the queued posts (of live targets) on the calling thread. Waits up
// to msTimeout for the first one when the queue is empty. Returns the number delivered.
int PumpOwnerMessages(DWORD msTimeout);

// Where a picture of the given size is shown in dest: all of dest, or with
// keepAspect the largest centred rectangle of the picture's shape.
RECT VideoDestination(int frameWidth, int frameHeight, const RECT& dest, bool keepAspect);
// Paints the picture scaled into dest of the target, clipped to the target;
// with keepAspect the bars beside or above it are filled with border
// (0x00RRGGBB).
void PaintVideoFrame(const gdi::Surface& frame, gdi::Surface& target, const RECT& dest, bool keepAspect,
                     uint32_t border = 0);

// The window a windowed video renderer shows its picture in. The renderer
// keeps the state its IVideoWindow reports; the window system's port makes a
// real window follow it, paints the latest picture on new-picture notices
// and hands input to the message drain.
struct VideoWindowState {
  OAHWND owner = 0;
  OAHWND drain = 0;
  LONG style = 0;
  LONG styleEx = 0;
  RECT position{};
  bool visible = false;
  bool cursorHidden = false;
  LONG borderColor = 0;  // COLORREF
  WideString caption;
};
class VideoWindowPort {
 public:
  virtual ~VideoWindowPort() = default;
  virtual HWND Handle() const = 0;
  virtual void Apply(const VideoWindowState& state) = 0;
  virtual void SetForeground(bool focus) = 0;
  // A message of the owner (system colour, palette, display changes) passed on.
  virtual void OwnerMessage(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};
// Makes a port on the user-interface thread the first time a windowed
// renderer's window state is set. The port must not keep a reference on frames
// (the renderer owns the port).
typedef std::function<std::unique_ptr<VideoWindowPort>(IVideoFrameAccess* frames)> VideoWindowFactory;
void SetVideoWindowFactory(VideoWindowFactory factory);
// Paints the latest picture of frames into dest of a device context: the
// window system's painter, used by windowless renderers' RepaintVideo.
typedef std::function<void(HDC dc, const RECT& dest, IVideoFrameAccess* frames, LONG borderColor)> VideoDcPainter;
void SetVideoDcPainter(VideoDcPainter painter);

// Registers the graph, the renderers and the decoders with the class registry
// (done once; CoCreateInstance of these classes calls it itself).
void RegisterMediaClasses();
// Loads the decoder libraries (once): a source is opened only when they are
// there. Starting the program does not load them.
bool LoadDecoderLibraries();

}  // namespace media
