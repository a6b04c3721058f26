// The filter graph component and the track bar's logic.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/media/media_files.h"
#include "platform/rtl/datetime.h"
#include "playback/DSKit.h"

using media_test::Files;
using media_test::W;

namespace {

// Upper bound for PumpUntil. A test whose media does not finish in this time fails instead of
// hanging.
constexpr DWORD kTimeoutMs = 15000;

// Formats a value as lowercase hex with no prefix or padding, so E_FAIL prints as 80004005 and
// EC_DVD_CURRENT_TIME as 10b. The expected strings below rely on this exact form.
std::string Hex(LONG_PTR v) {
  char b[32];
  std::snprintf(b, sizeof b, "%lx", static_cast<unsigned long>(v));
  return b;
}

// Records what a listener hears.
class Listener final : public IGraphListener {
 public:
  // Answers only IUnknown and IGraphListener. For any other IID the out pointer is cleared, so the
  // caller never sees a stale value.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IGraphListener ? static_cast<IGraphListener*>(this) : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // refs only counts, and nothing is freed, because listeners live on the test stack. One test
  // reads it to check that the component releases every reference it took.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // The line "event <hex code>" is logged before the optional hook runs, so a hook that removes
  // listeners still leaves the record.
  void GraphEvent(LONG Event, LONG_PTR p1, LONG_PTR p2) override {
    log.push_back("event " + Hex(Event));
    if (onEvent) onEvent(Event);
  }
  void ControlEvent(TGraphNotification Event, LONG_PTR Param) override {
    // Logs the enum's numeric value and the parameter. Activation shows up as "control 7 1" and
    // deactivation as "control 7 0".
    log.push_back("control " + std::to_string(int(Event)) + " " + std::to_string(Param));
    if (onControl) onControl(Event, Param);
  }
  std::vector<std::string> log;
  std::function<void(LONG)> onEvent;
  std::function<void(TGraphNotification, LONG_PTR)> onControl;
  int refs = 0;
};

// Pumps the owner's messages until the condition holds.
bool PumpUntil(const std::function<bool()>& done) {
  // The condition is checked before each 50 ms pump, so a condition that already holds returns at
  // once. Gives up with false after kTimeoutMs.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kTimeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    media::PumpOwnerMessages(50);
  }
  return true;
}

// ---------------------------------------------------------------- event dispatch table

struct DispatchCase {
  LONG code;
  LONG_PTR p1, p2;
  std::string expected;  // "" when no event property is reached
};

// Every event property records its name and arguments.
void RecordAll(TFilterGraph& g, std::vector<std::string>& out) {
  // n, v, vv and flag build handlers for no argument, one or two LONG_PTR arguments, or one bool.
  // Each handler pushes exactly one line, so an event that reached two properties would show as
  // two entries.
  auto rec = [&out](std::string s) { out.push_back(std::move(s)); };
  auto n = [&](const char* name) { return [rec, name](TFilterGraph*) { rec(name); }; };
  auto v = [&](const char* name) { return [rec, name](TFilterGraph*, LONG_PTR a) { rec(std::string(name) + " " + std::to_string(a)); }; };
  auto vv = [&](const char* name) {
    return [rec, name](TFilterGraph*, LONG_PTR a, LONG_PTR b) { rec(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b)); };
  };
  auto flag = [&](const char* name) { return [rec, name](TFilterGraph*, bool b) { rec(std::string(name) + (b ? " true" : " false")); }; };
  // Typed parameters are formatted by their own handler, with HRESULTs and pointers in hex. This
  // lets a case check that a pointer value with bits above 32 arrived whole.
  g.OnGraphComplete = [rec](TFilterGraph*, HRESULT r, IBaseFilter* f) { rec("Complete " + Hex(uint32_t(r)) + " " + Hex(LONG_PTR(f))); };
  g.OnGraphUserAbort = n("UserAbort");
  g.OnGraphErrorAbort = [rec](TFilterGraph*, HRESULT r) { rec("ErrorAbort " + Hex(uint32_t(r))); };
  g.OnGraphStreamErrorStopped = vv("StreamErrorStopped");
  g.OnGraphStreamErrorStillPlaying = vv("StreamErrorStillPlaying");
  g.OnGraphErrorStillPlaying = [rec](TFilterGraph*, HRESULT r) { rec("ErrorStillPlaying " + Hex(uint32_t(r))); };
  g.OnGraphPaletteChanged = n("PaletteChanged");
  g.OnGraphVideoSizeChanged = [rec](TFilterGraph*, WORD w, WORD h) { rec("VideoSize " + std::to_string(w) + "x" + std::to_string(h)); };
  g.OnGraphQualityChange = n("QualityChange");
  g.OnGraphClockChanged = n("ClockChanged");
  g.OnGraphPaused = [rec](TFilterGraph*, HRESULT r) { rec("Paused " + Hex(uint32_t(r))); };
  g.OnGraphOpeningFile = flag("OpeningFile");
  g.OnGraphBufferingData = flag("BufferingData");
  g.OnGraphFullscreenLost = [rec](TFilterGraph*, IBaseFilter* f) { rec("FullscreenLost " + Hex(LONG_PTR(f))); };
  // Both strings are converted to UTF-8, so the Chinese text can be compared as a std::string.
  g.OnGraphOleEvent = [rec](TFilterGraph*, const WideString& a, const WideString& b) { rec("Ole " + rtl::WideToUtf8(a) + "|" + rtl::WideToUtf8(b)); };
  g.OnGraphStreamControlStopped = [rec](TFilterGraph*, IPin* p, LONG_PTR c) { rec("ControlStopped " + Hex(LONG_PTR(p)) + " " + std::to_string(c)); };
  g.OnGraphStreamControlStarted = [rec](TFilterGraph*, IPin* p, LONG_PTR c) { rec("ControlStarted " + Hex(LONG_PTR(p)) + " " + std::to_string(c)); };
  g.OnGraphEndOfSegment = [rec](TFilterGraph*, int64_t t, LONG_PTR n) { rec("EndOfSegment " + std::to_string(t) + " " + std::to_string(n)); };
  g.OnGraphDeviceLost = [rec](TFilterGraph*, IUnknown* d, bool r) { rec("DeviceLost " + Hex(LONG_PTR(d)) + (r ? " removed" : " back")); };
  g.OnGraphStepComplete = n("StepComplete");
  g.OnGraphTimeCodeAvailable = [rec](TFilterGraph*, IBaseFilter* f, LONG_PTR id) { rec("TimeCode " + Hex(LONG_PTR(f)) + " " + std::to_string(id)); };
  g.OnGraphEXTDeviceModeChange = vv("ExtDeviceMode");
  g.OnGraphChanged = n("GraphChanged");
  g.OnGraphClockUnset = n("ClockUnset");
  g.OnGraphVMRRenderDevice = v("VMRRenderDevice");
  g.OnGraphSNDDevInError = vv("SndIn");
  g.OnGraphSNDDevOutError = vv("SndOut");
  g.OnDVDDomainFirstPlay = n("DomainFirstPlay");
  g.OnDVDDomainVideoManagerMenu = n("DomainVideoManagerMenu");
  g.OnDVDDomainVideoTitleSetMenu = n("DomainVideoTitleSetMenu");
  g.OnDVDDomainTitle = n("DomainTitle");
  g.OnDVDDomainStop = n("DomainStop");
  g.OnDVDTitleChange = v("TitleChange");
  g.OnDVDChapterStart = v("ChapterStart");
  g.OnDVDAudioStreamChange = [rec](TFilterGraph*, LONG_PTR s, DWORD, const WideString&) { rec("AudioStream " + std::to_string(s)); };
  g.OnDVDSubpictureStreamChange = [rec](TFilterGraph*, LONG_PTR s, DWORD, const WideString&) { rec("SubpictureStream " + std::to_string(s)); };
  g.OnDVDAngleChange = vv("AngleChange");
  g.OnDVDButtonChange = vv("ButtonChange");
  g.OnDVDValidUOPSChange = v("ValidUOPS");
  g.OnDVDStillOn = [rec](TFilterGraph*, bool nb, LONG_PTR s) { rec(std::string("StillOn ") + (nb ? "nobutton " : "button ") + std::to_string(s)); };
  g.OnDVDStillOff = n("StillOff");
  // The rows with 0x12345678 trace as follows. Its fields 1 to 9 are 1,2,3,4,5,6,7,2,0, and each
  // printed pair takes its tens from the later field and its units from the earlier one, giving
  // 21:43:65.27. Field 9 picks the rate: 0 gives 0, 1 gives 25 and 3 gives 30.
  g.OnDVDCurrentTime = [rec](TFilterGraph*, int h, int m, int s, int f, int r) {
    rec("CurrentTime " + std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s) + "." + std::to_string(f) + "@" + std::to_string(r));
  };
  g.OnDVDErrorUnexpected = n("ErrUnexpected");
  g.OnDVDErrorCopyProtectFail = n("ErrCopyProtect");
  g.OnDVDErrorInvalidDVD1_0Disc = n("ErrInvalidDisc");
  g.OnDVDErrorInvalidDiscRegion = n("ErrDiscRegion");
  g.OnDVDErrorLowParentalLevel = n("ErrParental");
  g.OnDVDErrorMacrovisionFail = n("ErrMacrovision");
  g.OnDVDErrorIncompatibleSystemAndDecoderRegions = n("ErrSystemRegions");
  g.OnDVDErrorIncompatibleDiscAndDecoderRegions = n("ErrDiscRegions");
  g.OnDVDWarningInvalidDVD1_0Disc = n("WarnInvalidDisc");
  g.OnDVDWarningFormatNotSupported = n("WarnFormat");
  g.OnDVDWarningIllegalNavCommand = n("WarnNav");
  g.OnDVDWarningOpen = n("WarnOpen");
  g.OnDVDWarningSeek = n("WarnSeek");
  g.OnDVDWarningRead = n("WarnRead");
  g.OnDVDChapterAutoStop = n("ChapterAutoStop");
  g.OnDVDNoFP_PGC = n("NoFP_PGC");
  g.OnDVDPlaybackRateChange = [rec](TFilterGraph*, float r) { rec("Rate " + std::to_string(r)); };
  g.OnDVDParentalLevelChange = v("ParentalLevel");
  g.OnDVDPlaybackStopped = n("PlaybackStopped");
  g.OnDVDAnglesAvailable = flag("AnglesAvailable");
  g.OnDVDPlayPeriodAutoStop = n("PlayPeriodAutoStop");
  g.OnDVDButtonAutoActivated = v("ButtonAutoActivated");
  g.OnDVDCMDStart = v("CmdStart");
  g.OnDVDCMDEnd = v("CmdEnd");
  g.OnDVDDiscEjected = n("DiscEjected");
  g.OnDVDDiscInserted = n("DiscInserted");
  // Prints the time packed in p1 and the time code decoded from p2, so one case checks both.
  // 0x04030201 holds hours to frames from the low byte up, and 0x10203041 decodes to 1:2:3.4 with
  // field 9 equal to 1, which gives rate 25.
  g.OnDVDCurrentHMSFTime = [rec](TFilterGraph*, TDVDHMSFTimeCode t, int h, int m, int s, int f, int r) {
    rec("HMSF " + std::to_string(t.Hours) + ":" + std::to_string(t.Minutes) + ":" + std::to_string(t.Seconds) + "." +
        std::to_string(t.Frames) + " tc " + std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s) +
        "." + std::to_string(f) + "@" + std::to_string(r));
  };
  g.OnDVDKaraokeMode = flag("Karaoke");
}

TEST(FilterGraphEvents, DispatchTable) {
  // Pointer parameters keep all their bits.
  static int64_t segmentTime = 1234567890123;
  static const char16_t s1[] = u"first", s2[] = u"中文";
  // bigPtr has bits set above bit 31, so a pointer parameter cut to 32 bits would change the
  // expected hex.
  const LONG_PTR bigPtr = LONG_PTR(0x7F1234567890);
  // Each row gives an event code, its two parameters and the single line its property should
  // record. "" means no property is reached: domain 6 and 0, DVD error 9, warning 7, EC_TIME and
  // the unknown 0x7777. MAKELONG puts the width in the low word. A rate change of 20000 records
  // 2.0, and p1 set to 1 on a still means there is no button.
  const DispatchCase cases[] = {
      {EC_COMPLETE, S_OK, bigPtr, "Complete 0 7f1234567890"},
      {EC_USERABORT, 0, 0, "UserAbort"},
      {EC_ERRORABORT, LONG_PTR(E_FAIL), 0, "ErrorAbort 80004005"},
      {EC_STREAM_ERROR_STOPPED, 5, 6, "StreamErrorStopped 5 6"},
      {EC_STREAM_ERROR_STILLPLAYING, 7, 8, "StreamErrorStillPlaying 7 8"},
      {EC_ERROR_STILLPLAYING, LONG_PTR(VFW_E_NOT_CONNECTED), 0, "ErrorStillPlaying 80040209"},
      {EC_PALETTE_CHANGED, 0, 0, "PaletteChanged"},
      {EC_VIDEO_SIZE_CHANGED, LONG_PTR(MAKELONG(640, 360)), 0, "VideoSize 640x360"},
      {EC_QUALITY_CHANGE, 0, 0, "QualityChange"},
      {EC_CLOCK_CHANGED, 0, 0, "ClockChanged"},
      {EC_PAUSED, S_OK, 0, "Paused 0"},
      {EC_OPENING_FILE, 1, 0, "OpeningFile true"},
      {EC_OPENING_FILE, 0, 0, "OpeningFile false"},
      {EC_BUFFERING_DATA, 1, 0, "BufferingData true"},
      {EC_FULLSCREEN_LOST, 0, bigPtr, "FullscreenLost 7f1234567890"},
      {EC_OLE_EVENT, LONG_PTR(s1), LONG_PTR(s2), "Ole first|中文"},
      {EC_STREAM_CONTROL_STOPPED, bigPtr, 9, "ControlStopped 7f1234567890 9"},
      {EC_STREAM_CONTROL_STARTED, bigPtr, 10, "ControlStarted 7f1234567890 10"},
      {EC_END_OF_SEGMENT, LONG_PTR(&segmentTime), 3, "EndOfSegment 1234567890123 3"},
      {EC_DEVICE_LOST, bigPtr, 1, "DeviceLost 7f1234567890 removed"},
      {EC_DEVICE_LOST, bigPtr, 0, "DeviceLost 7f1234567890 back"},
      {EC_STEP_COMPLETE, 0, 0, "StepComplete"},
      {EC_TIMECODE_AVAILABLE, bigPtr, 2, "TimeCode 7f1234567890 2"},
      {EC_EXTDEVICE_MODE_CHANGE, 4, 5, "ExtDeviceMode 4 5"},
      {EC_GRAPH_CHANGED, 0, 0, "GraphChanged"},
      {EC_CLOCK_UNSET, 0, 0, "ClockUnset"},
      {EC_VMR_RENDERDEVICE_SET, 4, 0, "VMRRenderDevice 4"},
      {EC_SNDDEV_IN_ERROR, 1, 2, "SndIn 1 2"},
      {EC_SNDDEV_OUT_ERROR, 3, 4, "SndOut 3 4"},
      {EC_DVD_DOMAIN_CHANGE, 1, 0, "DomainFirstPlay"},
      {EC_DVD_DOMAIN_CHANGE, 2, 0, "DomainVideoManagerMenu"},
      {EC_DVD_DOMAIN_CHANGE, 3, 0, "DomainVideoTitleSetMenu"},
      {EC_DVD_DOMAIN_CHANGE, 4, 0, "DomainTitle"},
      {EC_DVD_DOMAIN_CHANGE, 5, 0, "DomainStop"},
      {EC_DVD_DOMAIN_CHANGE, 6, 0, ""},
      {EC_DVD_DOMAIN_CHANGE, 0, 0, ""},
      {EC_DVD_TITLE_CHANGE, 3, 0, "TitleChange 3"},
      {EC_DVD_CHAPTER_START, 4, 0, "ChapterStart 4"},
      {EC_DVD_AUDIO_STREAM_CHANGE, 1, 0, "AudioStream 1"},
      {EC_DVD_SUBPICTURE_STREAM_CHANGE, 2, 0, "SubpictureStream 2"},
      {EC_DVD_ANGLE_CHANGE, 3, 1, "AngleChange 3 1"},
      {EC_DVD_BUTTON_CHANGE, 5, 2, "ButtonChange 5 2"},
      {EC_DVD_VALID_UOPS_CHANGE, 77, 0, "ValidUOPS 77"},
      {EC_DVD_STILL_ON, 1, 10, "StillOn nobutton 10"},
      {EC_DVD_STILL_ON, 0, 10, "StillOn button 10"},
      {EC_DVD_STILL_OFF, 0, 0, "StillOff"},
      // Fields 1..9 of 0x12345678: 1,2,3,4,5,6,7,2,0.
      {EC_DVD_CURRENT_TIME, LONG_PTR(0x12345678), 0, "CurrentTime 21:43:65.27@0"},
      {EC_DVD_CURRENT_TIME, LONG_PTR(0x00000001), 0, "CurrentTime 0:0:0.0@25"},
      {EC_DVD_CURRENT_TIME, LONG_PTR(0x00000003), 0, "CurrentTime 0:0:0.0@30"},
      {EC_DVD_ERROR, 1, 0, "ErrUnexpected"},
      {EC_DVD_ERROR, 2, 0, "ErrCopyProtect"},
      {EC_DVD_ERROR, 3, 0, "ErrInvalidDisc"},
      {EC_DVD_ERROR, 4, 0, "ErrDiscRegion"},
      {EC_DVD_ERROR, 5, 0, "ErrParental"},
      {EC_DVD_ERROR, 6, 0, "ErrMacrovision"},
      {EC_DVD_ERROR, 7, 0, "ErrSystemRegions"},
      {EC_DVD_ERROR, 8, 0, "ErrDiscRegions"},
      {EC_DVD_ERROR, 9, 0, ""},
      {EC_DVD_WARNING, 1, 0, "WarnInvalidDisc"},
      {EC_DVD_WARNING, 2, 0, "WarnFormat"},
      {EC_DVD_WARNING, 3, 0, "WarnNav"},
      {EC_DVD_WARNING, 4, 0, "WarnOpen"},
      {EC_DVD_WARNING, 5, 0, "WarnSeek"},
      {EC_DVD_WARNING, 6, 0, "WarnRead"},
      {EC_DVD_WARNING, 7, 0, ""},
      {EC_DVD_CHAPTER_AUTOSTOP, 0, 0, "ChapterAutoStop"},
      {EC_DVD_NO_FP_PGC, 0, 0, "NoFP_PGC"},
      {EC_DVD_PLAYBACK_RATE_CHANGE, 20000, 0, "Rate 2.000000"},
      {EC_DVD_PARENTAL_LEVEL_CHANGE, 6, 0, "ParentalLevel 6"},
      {EC_DVD_PLAYBACK_STOPPED, 0, 0, "PlaybackStopped"},
      {EC_DVD_ANGLES_AVAILABLE, 1, 0, "AnglesAvailable true"},
      {EC_DVD_PLAYPERIOD_AUTOSTOP, 0, 0, "PlayPeriodAutoStop"},
      {EC_DVD_BUTTON_AUTO_ACTIVATED, 7, 0, "ButtonAutoActivated 7"},
      {EC_DVD_CMD_START, 8, 0, "CmdStart 8"},
      {EC_DVD_CMD_END, 9, 0, "CmdEnd 9"},
      {EC_DVD_DISC_EJECTED, 0, 0, "DiscEjected"},
      {EC_DVD_DISC_INSERTED, 0, 0, "DiscInserted"},
      {EC_DVD_CURRENT_HMSF_TIME, LONG_PTR(0x04030201), LONG_PTR(0x10203041), "HMSF 1:2:3.4 tc 1:2:3.4@25"},
      {EC_DVD_KARAOKE_MODE, 1, 0, "Karaoke true"},
      {EC_DVD_KARAOKE_MODE, 0, 0, "Karaoke false"},
      {EC_TIME, 0, 0, ""},
      {0x7777, 1, 2, ""},
  };
  // Each case gets a fresh component, so properties and listeners from one case cannot leak into
  // the next.
  for (const DispatchCase& c : cases) {
    TFilterGraph g;
    std::vector<std::string> got;
    RecordAll(g, got);
    std::vector<std::string> order;
    Listener l;
    l.onEvent = [&](LONG) { order.push_back("listener"); };
    g.AddListener(&l);
    // OnDSEvent must receive the component and the untouched code and parameters, whether or not a
    // specific property handles the event.
    g.OnDSEvent = [&](TFilterGraph* s, LONG e, LONG_PTR a, LONG_PTR b) {
      EXPECT_EQ(&g, s);
      EXPECT_EQ(c.code, e);
      EXPECT_EQ(c.p1, a);
      EXPECT_EQ(c.p2, b);
      order.push_back("OnDSEvent");
    };
    g.HandleGraphEvent(c.code, c.p1, c.p2);
    // Every code, known or not, reaches both the listener and OnDSEvent, with the listener first.
    ASSERT_EQ((std::vector<std::string>{"listener", "OnDSEvent"}), order) << Hex(c.code);
    if (c.expected.empty()) EXPECT_TRUE(got.empty()) << Hex(c.code) << " reached " << (got.empty() ? "" : got[0]);
    else EXPECT_EQ(std::vector<std::string>{c.expected}, got) << Hex(c.code);
    // Unregisters l before the end of the iteration, so g holds no pointer to l when l, declared
    // after g, is destroyed first.
    g.RemoveListener(&l);
  }
}

TEST(FilterGraphEvents, UnassignedPropertiesAreSkipped) {
  TFilterGraph g;
  Listener l;
  g.AddListener(&l);
  // Neither event has a property assigned. The listener still hears both, logged as "event 1" and
  // "event 10b", and dispatch goes on past the empty properties.
  g.HandleGraphEvent(EC_COMPLETE, 0, 0);
  g.HandleGraphEvent(EC_DVD_CURRENT_TIME, 0x12345678, 0);
  EXPECT_EQ((std::vector<std::string>{"event 1", "event 10b"}), l.log);
  g.RemoveListener(&l);
}

TEST(FilterGraphListeners, RemovingItselfWhileNotifiedIsSafe) {
  TFilterGraph g;
  Listener a, b, c;
  // a removes itself and b removes c, both during the same dispatch.
  a.onEvent = [&](LONG) { g.RemoveListener(&a); };
  b.onEvent = [&](LONG) { g.RemoveListener(&c); };
  g.AddListener(&a);
  g.AddListener(&b);
  g.AddListener(&c);
  g.HandleGraphEvent(EC_USERABORT, 0, 0);
  // Everyone on the list when the event came hears it.
  EXPECT_EQ(1u, a.log.size());
  EXPECT_EQ(1u, b.log.size());
  EXPECT_EQ(1u, c.log.size());
  // Only b is left after that event.
  EXPECT_EQ(1, g.ListenerCount());
  g.HandleGraphEvent(EC_USERABORT, 0, 0);
  EXPECT_EQ(1u, a.log.size());
  EXPECT_EQ(2u, b.log.size());
  g.RemoveListener(&b);
  EXPECT_FALSE(g.HasListenerList()) << "the last removal frees the list";
  // Adding a listener after the list was freed creates the list again.
  g.AddListener(&a);
  EXPECT_EQ(1, g.ListenerCount());
  g.RemoveListener(&a);
  // A count of zero shows that each AddRef the component made on a was matched by a Release.
  EXPECT_EQ(0, a.refs);
}

// ---------------------------------------------------------------- activation and operations

TEST(FilterGraphState, InactiveDoesNothing) {
  TFilterGraph g;
  Listener l;
  g.AddListener(&l);
  // An inactive component has no graph. Play and Stop return false, RenderFile returns S_FALSE
  // without raising, and no listener is told anything.
  EXPECT_FALSE(g.Play());
  EXPECT_FALSE(g.Stop());
  EXPECT_EQ(S_FALSE, g.RenderFile(W(Files().avMp4)));
  EXPECT_TRUE(l.log.empty());
  void* p = nullptr;
  // Graph interfaces are refused while inactive, because there is no graph to answer for them.
  EXPECT_EQ(E_NOINTERFACE, g.QueryInterface(IID_IMediaControl, &p));
  g.SetActive(false);
  EXPECT_TRUE(l.log.empty()) << "setting the current value does nothing";
  g.RemoveListener(&l);
}

TEST(FilterGraphState, ActivationModesAndNotifications) {
  TFilterGraph g;
  Listener l;
  g.AddListener(&l);
  int activated = 0;
  g.OnActivate = [&](TFilterGraph* s) {
    EXPECT_EQ(&g, s);
    // OnActivate must run before the listeners get "control 7 1". This check fails if the listener
    // had already logged it.
    EXPECT_TRUE(l.log.empty() || l.log.back() != "control 7 1") << "OnActivate comes before the listeners";
    ++activated;
  };
  g.SetActive(true);
  EXPECT_EQ(1, activated);
  EXPECT_EQ(std::vector<std::string>{"control 7 1"}, l.log);
  EXPECT_TRUE(g.Graph());
  // A second SetActive(true) sends nothing and does not call OnActivate again.
  g.SetActive(true);
  EXPECT_EQ(1u, l.log.size());
  EXPECT_EQ(1, activated);
  // Stopping an idle graph is S_OK and tells the listeners.
  EXPECT_TRUE(g.Stop());
  EXPECT_EQ("control 2 0", l.log.back());
  // A new mode goes through inactive.
  l.log.clear();
  // Changing the mode while active deactivates and then reactivates, which the listener sees as 7
  // 0 followed by 7 1.
  g.SetMode(gmCapture);
  EXPECT_EQ((std::vector<std::string>{"control 7 0", "control 7 1"}), l.log);
  EXPECT_TRUE(g.Graph()) << "the capture mode still makes a graph";
  l.log.clear();
  g.SetMode(gmDVD);
  EXPECT_EQ((std::vector<std::string>{"control 7 0", "control 7 1"}), l.log);
  EXPECT_FALSE(g.Graph()) << "no disc builder on this system, so no graph";
  // With no graph in DVD mode, Play returns false.
  EXPECT_FALSE(g.Play());
  g.SetMode(gmNormal);
  EXPECT_TRUE(g.Graph());
  // The component answers for the graph while active.
  com::Ptr<IMediaSeeking> seeking;
  // The component's IMediaSeeking comes from the graph. The pointer is released before
  // deactivation.
  EXPECT_EQ(S_OK, g.QueryInterface(IID_IMediaSeeking, seeking.PutVoid()));
  seeking = nullptr;
  g.SetActive(false);
  EXPECT_FALSE(g.Graph());
  g.RemoveListener(&l);
}

TEST(FilterGraphState, QueryServiceLeadsBackToTheComponent) {
  TFilterGraph g;
  void* obj = nullptr;
  // The component offers only itself as a service, and only when the requested IID is also
  // SID_FilterGraphComponent. The returned pointer is the TFilterGraph address itself.
  EXPECT_EQ(S_OK, g.QueryService(SID_FilterGraphComponent, SID_FilterGraphComponent, &obj));
  EXPECT_EQ(static_cast<void*>(&g), obj);
  EXPECT_EQ(E_NOINTERFACE, g.QueryService(SID_FilterGraphComponent, IID_IUnknown, &obj));
  // On a refused request the out pointer is set to null.
  EXPECT_EQ(nullptr, obj);
  EXPECT_EQ(E_NOINTERFACE, g.QueryService(IID_IUnknown, SID_FilterGraphComponent, &obj));
  // Through the graph, which forwards to its site.
  g.SetActive(true);
  com::Ptr<IServiceProvider> sp;
  ASSERT_EQ(S_OK, g.QueryInterface(IID_IServiceProvider, sp.PutVoid()));
  // A filter in the graph can reach the owning TFilterGraph through the graph's IServiceProvider.
  ASSERT_EQ(S_OK, g.Graph().As<IServiceProvider>()->QueryService(SID_FilterGraphComponent, SID_FilterGraphComponent, &obj));
  EXPECT_EQ(static_cast<void*>(&g), obj);
}

TEST(FilterGraphState, VolumeBalanceAndRateReachTheAudio) {
  TFilterGraph g;
  // Each case sets volume or balance in linear or direct mode. It gives the clamped value stored
  // and the value IBasicAudio then reports.
  struct Case {
    bool linear;
    bool volume;
    int set;
    int stored;
    LONG atInterface;
  };
  // Direct volume subtracts 10000, so 5000 gives -5000. Linear volume and linear balance use the
  // LinearToAttenuation and LinearToBalance mappings, so 5000 gives -752. Direct balance passes
  // through unchanged. Inputs out of range are clamped before storing: 20000 to 10000, -5 to 0,
  // -20000 to -10000.
  const Case cases[] = {
      {true, true, 20000, 10000, 0},   {true, true, -5, 0, -10000},     {true, true, 5000, 5000, -752},
      {false, true, 5000, 5000, -5000}, {false, true, 10000, 10000, 0}, {false, true, 0, 0, -10000},
      {true, false, 0, 0, 0},          {true, false, -1, -1, 753},      {true, false, 1, 1, -753},
      {true, false, 20000, 10000, -10000}, {false, false, -3000, -3000, -3000}, {false, false, -20000, -10000, -10000},
  };
  // Without a graph the values are only kept.
  g.SetVolume(20000);
  // The value is clamped to 10000 even though there is no graph to apply it to.
  EXPECT_EQ(10000, g.Volume());
  g.SetActive(true);
  // Rendering creates the audio renderer, and the stored values are applied to it.
  ASSERT_EQ(S_OK, g.RenderFile(W(Files().avMp4)));
  com::Ptr<IBasicAudio> audio;
  ASSERT_EQ(S_OK, g.QueryInterface(IID_IBasicAudio, audio.PutVoid()));
  for (const Case& c : cases) {
    g.SetLinearVolume(c.linear);
    c.volume ? g.SetVolume(c.set) : g.SetBalance(c.set);
    EXPECT_EQ(c.stored, c.volume ? g.Volume() : g.Balance()) << c.set;
    // v starts at 1, which no case expects, so a get_ call that writes nothing cannot pass by
    // chance.
    LONG v = 1;
    c.volume ? audio->get_Volume(&v) : audio->get_Balance(&v);
    EXPECT_EQ(c.atInterface, v) << (c.volume ? "volume " : "balance ") << c.set << (c.linear ? " linear" : "");
  }
  // The rate is set through the graph's IMediaSeeking and read back from it.
  g.SetRate(2.0);
  double r = 0;
  com::Ptr<IMediaSeeking> seeking;
  g.QueryInterface(IID_IMediaSeeking, seeking.PutVoid());
  seeking->GetRate(&r);
  EXPECT_EQ(2.0, r);
  // The stored values are applied again to the next file's graph.
  g.SetLinearVolume(true);
  g.SetVolume(5000);
  g.SetActive(false);
  // Deactivating and reactivating builds a new graph. Rendering into it applies the stored volume,
  // which is linear 5000 and so -752, and the stored rate 2.0.
  g.SetActive(true);
  ASSERT_EQ(S_OK, g.RenderFile(W(Files().avMp4)));
  audio = nullptr;
  ASSERT_EQ(S_OK, g.QueryInterface(IID_IBasicAudio, audio.PutVoid()));
  LONG v = 0;
  audio->get_Volume(&v);
  EXPECT_EQ(-752, v);
  seeking = nullptr;
  g.QueryInterface(IID_IMediaSeeking, seeking.PutVoid());
  seeking->GetRate(&r);
  EXPECT_EQ(2.0, r);
}

TEST(FilterGraphPlay, RenderPlayAndCompleteThroughTheEventWindow) {
  TFilterGraph g;
  Listener l;
  g.AddListener(&l);
  g.SetActive(true);
  // The file with a Chinese name checks that a path outside ASCII renders.
  ASSERT_EQ(S_OK, g.RenderFile(W(Files().chineseName)));
  // Activation, then code 3 before the render and code 4 after it succeeds.
  EXPECT_EQ((std::vector<std::string>{"control 7 1", "control 3 0", "control 4 0"}), l.log);
  int completes = 0;
  std::vector<LONG> seen;
  // Graph events arrive through the owner's message queue, so these handlers fire only while
  // messages are pumped.
  g.OnDSEvent = [&](TFilterGraph*, LONG e, LONG_PTR, LONG_PTR) { seen.push_back(e); };
  g.OnGraphComplete = [&](TFilterGraph*, HRESULT hr, IBaseFilter*) {
    EXPECT_EQ(S_OK, hr);
    ++completes;
  };
  ASSERT_TRUE(g.Play());
  // Play ends by sending "control 0 0".
  EXPECT_EQ("control 0 0", l.log.back());
  ASSERT_TRUE(PumpUntil([&] { return completes > 0; }));
  // Pumping a while longer after the first completion shows that the completion is delivered only
  // once.
  media::PumpOwnerMessages(300);
  EXPECT_EQ(1, completes);
  // The size change comes from the renderer during playback and is seen through OnDSEvent.
  EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), EC_VIDEO_SIZE_CHANGED));
  EXPECT_TRUE(g.Stop());
  g.RemoveListener(&l);
}

TEST(FilterGraphPlay, FailedRenderRaisesAfterTellingTheListeners) {
  struct Case {
    // A pointer to member picks which file of the shared MediaFiles set each case renders.
    std::string media_test::MediaFiles::*file;
    HRESULT code;
  };
  const Case cases[] = {{&media_test::MediaFiles::textAsMp4, VFW_E_UNSUPPORTED_STREAM},
                        {&media_test::MediaFiles::truncated, VFW_E_INVALID_FILE_FORMAT},
                        {&media_test::MediaFiles::missing, E_FILE_NOT_FOUND}};
  for (const Case& c : cases) {
    TFilterGraph g;
    Listener l;
    g.AddListener(&l);
    g.SetActive(true);
    try {
      // The failure raises from RenderFile with the graph's error code, and the message ends in
      // the same " ($XXXXXXXX)." tail as CheckDSResult.
      g.RenderFile(W(Files().*(c.file)));
      ADD_FAILURE() << "no exception";
    } catch (const EDirectShowException& e) {
      EXPECT_EQ(c.code, e.ErrorCode);
      const WideString tail = rtl::Format(u" ($%X).", {uint32_t(c.code)});
      ASSERT_GE(e.MessageW().size(), tail.size());
      EXPECT_EQ(tail, e.MessageW().substr(e.MessageW().size() - tail.size()));
    }
    // Listeners hear about the attempt (3 0) before RenderFile raises, but code 4 never follows.
    EXPECT_EQ((std::vector<std::string>{"control 7 1", "control 3 0"}), l.log) << "no gnFileRendered";
    g.RemoveListener(&l);
  }
}

TEST(FilterGraphPlay, BuilderCallbacksChooseFilters) {
  TFilterGraph g;
  std::vector<std::string> selected;
  std::vector<GUID> created;
  // Returning false from OnSelectedFilter refuses a candidate before it is created.
  // OnCreatedFilter can still drop a filter after creation, and OnUnableToRender hears about each
  // pin left unconnected.
  g.OnSelectedFilter = [&](IMoniker* m, const WideString& name, const GUID& clsid) {
    EXPECT_TRUE(m);
    selected.push_back(rtl::WideToUtf8(name));
    return !(clsid == CLSID_MediaAudioDecoder);  // no sound, please
  };
  g.OnCreatedFilter = [&](IBaseFilter* f, const GUID& clsid) {
    CLSID c;
    f->GetClassID(&c);
    EXPECT_TRUE(c == clsid);
    created.push_back(clsid);
    return true;
  };
  std::vector<std::string> unrendered;
  g.OnUnableToRender = [&](IPin* pin) {
    WideString id;
    pin->QueryId(&id);
    unrendered.push_back(rtl::WideToUtf8(id));
    return true;
  };
  g.SetActive(true);
  // With the audio decoder refused, the audio pin stays unrendered, so RenderFile returns the
  // partial-success code instead of raising.
  EXPECT_EQ(VFW_S_AUDIO_NOT_RENDERED, g.RenderFile(W(Files().avMp4)));
  // The audio decoder was offered but refused, which is why only two filters were created.
  EXPECT_EQ((std::vector<std::string>{"Video Decoder", "Video Renderer", "Audio Decoder"}), selected);
  ASSERT_EQ(2u, created.size());
  EXPECT_TRUE(created[0] == CLSID_MediaVideoDecoder);
  EXPECT_TRUE(created[1] == CLSID_VideoRenderer);
  // The source's pin with id "Audio" is the one that could not be rendered.
  EXPECT_EQ(std::vector<std::string>{"Audio"}, unrendered);
  TFilterList filters(g.Graph().get());
  // The source, the video decoder and the video renderer.
  EXPECT_EQ(3, filters.Count());

  // Refusing the created video decoder leaves only the sound.
  TFilterGraph h;
  // Refusing the video decoder after it was created keeps video out, so the result becomes
  // VFW_S_VIDEO_NOT_RENDERED.
  h.OnCreatedFilter = [&](IBaseFilter*, const GUID& clsid) { return !(clsid == CLSID_MediaVideoDecoder); };
  h.SetActive(true);
  EXPECT_EQ(VFW_S_VIDEO_NOT_RENDERED, h.RenderFile(W(Files().avMp4)));
}

TEST(FilterGraphPlay, GraphEditRegistersWhileActive) {
  TFilterGraph g;
  // Running-object-table registration needs both the GraphEdit flag and an active graph. RotCookie
  // stays 0 while the graph is not registered.
  g.SetGraphEdit(true);
  EXPECT_EQ(0u, g.RotCookie()) << "nothing to register while inactive";
  g.SetActive(true);
  EXPECT_NE(0u, g.RotCookie());
  com::Ptr<IRunningObjectTable> rot;
  GetRunningObjectTable(0, rot.Put());
  std::vector<WideString> names;
  rot->EnumRunning(&names);
  // The same display name RegisterGraphInROT uses, built from this component's graph pointer and
  // the process id.
  const WideString mine = rtl::Format(u"!FilterGraph %p pid %x", {static_cast<const void*>(g.Graph().get()), GetCurrentProcessId()});
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), mine));
  // Clearing the flag revokes the entry and zeroes the cookie, and setting it again registers
  // anew.
  g.SetGraphEdit(false);
  EXPECT_EQ(0u, g.RotCookie());
  g.SetGraphEdit(true);
  EXPECT_NE(0u, g.RotCookie());
  // Deactivation revokes the entry as well, so the name leaves the table.
  g.SetActive(false);
  EXPECT_EQ(0u, g.RotCookie());
  rot->EnumRunning(&names);
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), mine));
}

TEST(FilterGraphPlay, LogFileIsWrittenAndBadNamesRaise) {
  const std::string path = media_test::ScratchDir() + "/graph.log";
  TFilterGraph g;
  g.SetLogFile(W(path));
  EXPECT_FALSE(std::filesystem::exists(path)) << "made only while active";
  g.SetActive(true);
  ASSERT_EQ(S_OK, g.RenderFile(W(Files().avMp4)));
  // The log is read only after deactivation has released the graph.
  g.SetActive(false);
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(std::string::npos, text.find("RenderFile")) << text;
  TFilterGraph h;
  h.SetActive(true);
  // While active, a log name that cannot be created raises at once.
  EXPECT_THROW(h.SetLogFile(W(media_test::ScratchDir() + "/no/such/folder/x.log")), rtl::EFCreateError);
}

// A provider that puts a mixing renderer of its own into the graph.
class RendererProvider final : public IGraphFilterProvider {
 public:
  // Answers only IUnknown and IGraphFilterProvider.
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IGraphFilterProvider ? static_cast<IGraphFilterProvider*>(this) : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  // Fixed counts: the provider lives on the test stack and is never freed through Release.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  com::Ptr<IBaseFilter> GetFilter() override { return filter; }
  // The graph gets the filter under this name, which FindFilterByName looks up below.
  WideString GetName() override { return u"VideoWindow1"; }
  // Every operation is logged. The renderer is created on fnAdding, so GetFilter has a filter to
  // give when the component adds one, and dropped on fnRemoved.
  void NotifyFilter(TFilterOperation op, LONG_PTR param) override {
    log.push_back(int(op));
    if (op == fnAdding)
      CoCreateInstance(CLSID_VideoMixingRenderer9, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, filter.PutVoid());
    if (op == fnRemoved) filter = nullptr;
  }
  com::Ptr<IBaseFilter> filter;
  std::vector<int> log;
};

TEST(FilterGraphPlay, ProvidersJoinAndLeaveWithTheGraph) {
  TFilterGraph g;
  RendererProvider p;
  g.AddFilterProvider(&p);
  // A provider added while the component is inactive is not told anything until activation.
  EXPECT_TRUE(p.log.empty());
  g.SetActive(true);
  EXPECT_EQ((std::vector<int>{fnAdding, fnAdded}), p.log);
  com::Ptr<IBaseFilter> found;
  ASSERT_EQ(S_OK, g.Graph()->FindFilterByName(u"VideoWindow1", found.Put()));
  // The filter named after the provider is the one the provider created.
  EXPECT_TRUE(com::SameObject(found.get(), p.filter.get()));
  ASSERT_EQ(S_OK, g.RenderFile(W(Files().avMp4)));
  TPinList pins(p.filter.get());
  EXPECT_TRUE(pins.Connected(0)) << "the provider's renderer shows the picture";
  ASSERT_TRUE(g.Play());
  // Dropping the running graph removes the provider's filter and joins every worker.
  g.SetActive(false);
  EXPECT_EQ((std::vector<int>{fnAdding, fnAdded, fnRemoving, fnRemoved}), p.log);
  // Removed while active: taken out at once.
  g.SetActive(true);
  p.log.clear();
  g.RemoveFilterProvider(&p);
  // Removal while active takes the filter out at once, with fnRemoving and then fnRemoved.
  EXPECT_EQ((std::vector<int>{fnRemoving, fnRemoved}), p.log);
  // The provider's renderer was the only filter in the fresh graph, so the graph is left empty.
  EXPECT_EQ(0, TFilterList(g.Graph().get()).Count());
}

TEST(FilterGraphPlay, DeactivatingARunningGraphReturns) {
  TFilterGraph g;
  Listener l;
  g.AddListener(&l);
  g.SetActive(true);
  ASSERT_EQ(S_OK, g.RenderFile(W(Files().avAvi)));
  ASSERT_TRUE(g.Play());
  com::Ptr<IMediaSeeking> seeking;
  g.QueryInterface(IID_IMediaSeeking, seeking.PutVoid());
  LONGLONG pos = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Polls for up to 10 s until the position moves, which proves the graph is running before it is
  // dropped.
  while (pos == 0 && std::chrono::steady_clock::now() < deadline) {
    seeking->GetCurrentPosition(&pos);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GT(pos, 0);
  // Releases this interface of the graph before deactivation.
  seeking = nullptr;
  g.SetActive(false);
  // Deactivating a running graph still returns and ends with "control 7 0".
  EXPECT_EQ("control 7 0", l.log.back());
  EXPECT_FALSE(g.Active());
  g.RemoveListener(&l);
}

TEST(FilterGraphPlay, DestructionSwallowsFailures) {
  Listener l;
  l.onControl = [](TGraphNotification e, LONG_PTR p) {
    // The listener throws only on the deactivation notice, which is gnActive with parameter 0.
    if (e == gnActive && p == 0) throw rtl::Exception("listener failed");
  };
  {
    TFilterGraph g;
    g.AddListener(&l);
    g.SetActive(true);
    EXPECT_THROW(g.SetActive(false), rtl::Exception) << "outside destruction the failure shows";
  }  // the destructor tries again and must not throw
  SUCCEED();
}

// ---------------------------------------------------------------- track bar

// A graph component whose seeking interface follows the process clock: a
// 95-second video that plays while the clock moves.
class ClockedSeeking final : public IMediaSeeking {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    *ppv = riid == IID_IUnknown || riid == IID_IMediaSeeking ? this : nullptr;
    return *ppv ? S_OK : E_NOINTERFACE;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetCapabilities(DWORD*) override { return E_NOTIMPL; }
  HRESULT CheckCapabilities(DWORD*) override { return E_NOTIMPL; }
  HRESULT IsFormatSupported(const GUID*) override { return E_NOTIMPL; }
  HRESULT QueryPreferredFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT GetTimeFormat(GUID*) override { return E_NOTIMPL; }
  HRESULT IsUsingTimeFormat(const GUID*) override { return E_NOTIMPL; }
  HRESULT SetTimeFormat(const GUID*) override { return E_NOTIMPL; }
  HRESULT GetDuration(LONGLONG* d) override {
    // All three time reads fail together when failReads is set, which stands for a graph whose
    // times are unknown.
    if (failReads) return E_FAIL;
    *d = duration;
    return S_OK;
  }
  HRESULT GetStopPosition(LONGLONG* s) override {
    if (failReads) return E_FAIL;
    *s = duration;
    return S_OK;
  }
  HRESULT GetCurrentPosition(LONGLONG* c) override {
    if (failReads) return E_FAIL;
    *c = base + LONGLONG(rtl::CurrentClock().MonotonicMs() - startMs) * 10000;
    return S_OK;
  }
  HRESULT ConvertTimeFormat(LONGLONG*, const GUID*, LONGLONG, const GUID*) override { return E_NOTIMPL; }
  HRESULT SetPositions(LONGLONG* cur, DWORD cf, LONGLONG*, DWORD sf) override {
    // Each seek is recorded with its flags, and playback restarts from the new position at the
    // current clock time.
    seeks.push_back({*cur, cf, sf});
    base = *cur;
    startMs = rtl::CurrentClock().MonotonicMs();
    return S_OK;
  }
  HRESULT GetPositions(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT GetAvailable(LONGLONG*, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT SetRate(double) override { return S_OK; }
  HRESULT GetRate(double*) override { return E_NOTIMPL; }
  HRESULT GetPreroll(LONGLONG*) override { return E_NOTIMPL; }

  struct Seek {
    LONGLONG pos;
    DWORD curFlags, stopFlags;
  };
  std::vector<Seek> seeks;
  // 95 s in 100 ns reference-time units.
  LONGLONG duration = 950000000;
  LONGLONG base = 0;
  uint64_t startMs = 0;
  bool failReads = false;
};

class ClockedGraph : public TFilterGraph {
 public:
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // The clocked seeking replaces the real one only while active. Otherwise TFilterGraph answers,
    // and it refuses graph interfaces while inactive.
    if (riid == IID_IMediaSeeking && Active()) return seeking.QueryInterface(riid, ppv);
    return TFilterGraph::QueryInterface(riid, ppv);
  }
  ClockedSeeking seeking;
};

class TrackBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // Swaps the process clock for a ManualClock, so positions move only through Advance or Set.
    // TearDown puts the old clock back.
    old = rtl::SetClock(&clock);
    TDSTrackBarLogic::Control c;
    // The Control callbacks stand in for a track bar window. SetRange stores the range and thumb,
    // Position, Max and Enabled read fields the tests set, and timer calls are logged.
    c.SetRange = [this](int mn, int mx, int pos) {
      min = mn;
      max = mx;
      position = pos;
    };
    c.Position = [this] { return position; };
    c.Max = [this] { return max; };
    c.Enabled = [this] { return enabled; };
    // Returns timersAvailable, so a test can make the timer fail to start.
    c.ResetTimer = [this](UINT interval) {
      timerLog.push_back("set " + std::to_string(interval));
      return timersAvailable;
    };
    c.KillTimer = [this] { timerLog.push_back("kill"); };
    bar = std::make_unique<TDSTrackBarLogic>(c);
    bar->SetOnTimer([this](TDSTrackBarLogic*, DWORD cur, DWORD stop) { ticks.push_back({cur, stop}); });
    // Discards timer calls made during construction, so the tests see only their own.
    timerLog.clear();
    // Starting the seeking clock now keeps the position at 0 until the clock moves.
    graph.seeking.startMs = clock.MonotonicMs();
  }
  void TearDown() override {
    // The logic is destroyed before the original clock returns.
    bar.reset();
    rtl::SetClock(old);
  }
  rtl::ManualClock clock;
  rtl::Clock* old = nullptr;
  ClockedGraph graph;
  std::unique_ptr<TDSTrackBarLogic> bar;
  int min = -1, max = -1, position = -1;
  bool enabled = true;
  bool timersAvailable = true;
  std::vector<std::string> timerLog;
  std::vector<std::pair<DWORD, DWORD>> ticks;
};

TEST_F(TrackBar, TickArithmeticWithTheDefaultInterval) {
  bar->SetFilterGraph(&graph);
  graph.SetActive(true);
  ASSERT_TRUE(bar->HoldsSeeking());
  ASSERT_TRUE(graph.Play());
  EXPECT_TRUE(bar->TimerEnabled());
  // Play makes the bar restart its timer with the default 1000 ms interval.
  EXPECT_EQ((std::vector<std::string>{"kill", "set 1000"}), timerLog);
  // 42700 ms played of 95000. The range becomes 0..95000/1000 = 95, the thumb goes to 42700/1000 =
  // 42, and the tick reports both times in milliseconds.
  clock.Advance(42700);
  bar->Timer();
  EXPECT_EQ(0, min);
  EXPECT_EQ(95, max);
  EXPECT_EQ(42, position);
  ASSERT_EQ(1u, ticks.size());
  EXPECT_EQ(42700u, ticks[0].first);
  EXPECT_EQ(95000u, ticks[0].second);

  struct Case {
    UINT interval;
    uint64_t at;  // ms from the start
    int max, position;
  };
  // Per row, max is 95000/interval and the position is the played time divided by the interval,
  // both truncated. 500 gives 190 and 85, 250 gives 380 and 3, 60000 gives 1 and 1, and 100000
  // gives 0 and 0.
  const Case cases[] = {{500, 42700, 190, 85}, {250, 999, 380, 3}, {60000, 94999, 1, 1}, {100000, 50000, 0, 0}};
  for (const Case& c : cases) {
    bar->SetTimerInterval(c.interval);
    // Set relative to startMs, so at is the playback position itself.
    clock.Set(graph.seeking.startMs + c.at);
    bar->Timer();
    EXPECT_EQ(c.max, max) << c.interval;
    EXPECT_EQ(c.position, position) << c.interval;
    EXPECT_EQ(DWORD(c.at), ticks.back().first);
  }
}

TEST_F(TrackBar, HoldingTheThumbStopsTicksAndReleaseSeeks) {
  bar->SetFilterGraph(&graph);
  graph.SetActive(true);
  graph.Play();
  clock.Advance(10000);
  bar->Timer();
  ASSERT_EQ(1u, ticks.size());
  // Holding the thumb with the left button suppresses ticks, though Timer is still called.
  bar->MouseDown(true);
  clock.Advance(5000);
  bar->Timer();
  EXPECT_EQ(1u, ticks.size()) << "no ticks while the thumb is held";
  position = 60;  // dragged to 60 of 95
  bar->MouseUp(true);
  ASSERT_EQ(1u, graph.seeking.seeks.size());
  // The target is duration*position/max = 950000000*60/95 = 600000000, which is 60 s. It is sent
  // as an absolute current position with the stop left unchanged.
  EXPECT_EQ(950000000LL * 60 / 95, graph.seeking.seeks[0].pos);
  EXPECT_EQ(AM_SEEKING_AbsolutePositioning, graph.seeking.seeks[0].curFlags);
  EXPECT_EQ(AM_SEEKING_NoPositioning, graph.seeking.seeks[0].stopFlags);
  EXPECT_FALSE(bar->ThumbHeld());
  bar->Timer();
  EXPECT_EQ(2u, ticks.size());
  // The seek restarted the seeking clock at 60 s, so the next tick reports 60000 ms.
  EXPECT_EQ(60000u, ticks.back().first);
  // The right button does not seek but lets go of the thumb.
  bar->MouseDown(true);
  bar->MouseUp(false);
  EXPECT_FALSE(bar->ThumbHeld());
  // Still only the first seek.
  EXPECT_EQ(1u, graph.seeking.seeks.size());
}

TEST_F(TrackBar, NoSeekWithAnEmptyRangeOrUnknownStop) {
  bar->SetFilterGraph(&graph);
  graph.SetActive(true);
  max = 0;  // a media shorter than one interval
  position = 0;
  bar->MouseDown(true);
  // With a max of 0, releasing the thumb does not seek.
  bar->MouseUp(true);
  EXPECT_TRUE(graph.seeking.seeks.empty());
  max = 95;
  // With reads failing, the stop time is unknown, so releasing the thumb does not seek either.
  graph.seeking.failReads = true;
  bar->MouseDown(true);
  bar->MouseUp(true);
  EXPECT_TRUE(graph.seeking.seeks.empty());
  // Failed reads skip the tick.
  bar->Timer();
  EXPECT_TRUE(ticks.empty());
}

TEST_F(TrackBar, TimerFollowsPlayStopAndSettings) {
  bar->SetFilterGraph(&graph);
  graph.SetActive(true);
  // With Enabled false, starting playback gives the bar no timer.
  enabled = false;
  graph.Play();
  EXPECT_FALSE(bar->TimerEnabled()) << "a disabled track bar gets no timer";
  enabled = true;
  graph.Play();
  EXPECT_TRUE(bar->TimerEnabled());
  timerLog.clear();
  bar->SetOnTimer(nullptr);
  EXPECT_EQ((std::vector<std::string>{"kill", "set 1000"}), timerLog) << "assigning OnTimer restarts the timer";
  timerLog.clear();
  bar->SetTimerInterval(0);
  EXPECT_EQ(std::vector<std::string>{"kill"}, timerLog) << "interval 0: no timer";
  bar->SetTimerInterval(0);
  EXPECT_EQ(1u, timerLog.size()) << "unchanged: nothing";
  timerLog.clear();
  timersAvailable = false;
  // Starting the timer fails with EOutOfResources, yet the new interval is kept.
  EXPECT_THROW(bar->SetTimerInterval(200), EOutOfResources);
  EXPECT_EQ(200u, bar->TimerInterval());
  timersAvailable = true;
  // Stopping the graph turns the timer off.
  graph.Stop();
  EXPECT_FALSE(bar->TimerEnabled());
  // Without the graph's seeking interface ticks do nothing.
  graph.SetActive(false);
  // Deactivation makes the graph refuse IMediaSeeking, so the bar no longer holds it.
  EXPECT_FALSE(bar->HoldsSeeking());
  bar->Timer();
  EXPECT_TRUE(ticks.empty());
}

TEST_F(TrackBar, ClockChangeSendsPlaybackToTheStart) {
  bar->SetFilterGraph(&graph);
  graph.SetActive(true);
  // A clock change seeks back to position 0, while a completion does not seek.
  graph.HandleGraphEvent(EC_CLOCK_CHANGED, 0, 0);
  ASSERT_EQ(1u, graph.seeking.seeks.size());
  EXPECT_EQ(0, graph.seeking.seeks[0].pos);
  graph.HandleGraphEvent(EC_COMPLETE, 0, 0);
  EXPECT_EQ(1u, graph.seeking.seeks.size());
  // Unbinding stops listening.
  bar->SetFilterGraph(nullptr);
  // The bar was the graph's only listener.
  EXPECT_EQ(0, graph.ListenerCount());
}

TEST_F(TrackBar, RealGraphTicksAndSeeks) {
  rtl::SetClock(old);  // the media clock runs on its own
  TFilterGraph real;
  bar->SetFilterGraph(&real);
  bar->SetTimerInterval(100);
  real.SetActive(true);
  ASSERT_EQ(S_OK, real.RenderFile(W(Files().avMp4)));
  ASSERT_TRUE(real.Play());
  // Stopping right after Play leaves a rendered graph whose position can be read and set without
  // running.
  real.Stop();
  bar->Timer();
  ASSERT_EQ(1u, ticks.size());
  // The file's stop time is 2000 ms, so 100 ms ticks give a range of 0..20.
  EXPECT_EQ(2000u, ticks[0].second);
  EXPECT_EQ(20, max);
  // A thumb at 15 of 20 seeks to 2000*15/20 = 1500 ms.
  position = 15;
  bar->MouseDown(true);
  bar->MouseUp(true);
  bar->Timer();
  EXPECT_EQ(1500u, ticks.back().first) << "the stopped graph moved to the thumb's place";
  bar->SetFilterGraph(nullptr);
  // Puts the manual clock back, so TearDown restores the original clock as in the other tests.
  rtl::SetClock(&clock);
}

}  // namespace
