// The shared playback routines: result check, conversions, lists and the
// running-object-table registration.
#include <gtest/gtest.h>

#include "platform/media/media_files.h"
#include "playback/DSKitUtil.h"

namespace {

// Success codes come back unchanged, including S_FALSE and the partial-render warnings. Any
// failure raises EDirectShowException carrying the code.
TEST(CheckDSResult, SuccessPassesFailureRaises) {
  const HRESULT successes[] = {S_OK, S_FALSE, VFW_S_PARTIAL_RENDER, VFW_S_AUDIO_NOT_RENDERED};
  for (HRESULT hr : successes) EXPECT_EQ(hr, CheckDSResult(hr));

  struct Case {
    HRESULT hr;
    const char16_t* tail;
  };
  // Each failure's message ends in the code as eight uppercase hex digits in the form "
  // ($80004005).". The code 0x80000001 checks that a code with no ordinary meaning is still
  // formatted.
  const Case failures[] = {{E_FAIL, u" ($80004005)."},
                           {E_NOINTERFACE, u" ($80004002)."},
                           {VFW_E_UNSUPPORTED_STREAM, u" ($80040265)."},
                           {HRESULT(0x80000001), u" ($80000001)."}};
  for (const Case& c : failures) {
    try {
      CheckDSResult(c.hr);
      ADD_FAILURE() << "no exception for " << std::hex << c.hr;
    } catch (const EDirectShowException& e) {
      EXPECT_EQ(c.hr, e.ErrorCode);
      // The expected text is built from GetDSErrorText itself, so this checks how the message is
      // put together, not its wording.
      EXPECT_EQ(rtl::AnsiToWide(GetDSErrorText(c.hr)) + c.tail, e.MessageW());
      // Every failure here has some text, including the unusual code.
      EXPECT_FALSE(GetDSErrorText(c.hr).empty());
    }
  }
}

// The error text is appended as it is: a % in it is never read as a format directive. An empty
// text leaves only the code tail.
TEST(CheckDSResult, PercentInTheTextIsNoFormat) {
  struct Case {
    const char* text;
    const char16_t* message;
  };
  const Case cases[] = {
      {"Disk 100% full", u"Disk 100% full ($80004005)."},
      {"%s %d %x %", u"%s %d %x % ($80004005)."},
      {"", u" ($80004005)."},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, ComposeDSErrorMessage(c.text, E_FAIL)) << c.text;
}

// Reference time is in 100 ns units, so milliseconds are t/10000 truncated toward zero. 9999 and
// -9999 give 0, -10000 gives -1 and 123456789 gives 12345. The INT64_MAX row shows there is no
// overflow.
TEST(Conversions, ReferenceTimeToMilliseconds) {
  const std::pair<int64_t, int64_t> cases[] = {{0, 0},         {9999, 0},         {10000, 1},
                                               {-9999, 0},     {-10000, -1},      {123456789, 12345},
                                               {950000000, 95000}, {INT64_MAX, INT64_MAX / 10000}};
  for (auto [t, ms] : cases) EXPECT_EQ(ms, RefTimeToMilliseconds(t)) << t;
}

TEST(Conversions, VolumeAndBalanceAttenuation) {
  // Volume 10000..0 maps to 0..-10000. The curve is not linear: 5000 gives -752 and 1 gives -9247,
  // while 9999 still comes out as 0.
  const std::pair<int, int> volume[] = {{10000, 0}, {0, -10000}, {5000, -752}, {1, -9247}, {9999, 0}};
  for (auto [v, a] : volume) EXPECT_EQ(a, LinearToAttenuation(v)) << v;
  // Balance works like volume but mirrored with the sign flipped. -1 gives 753 and 1 gives -753,
  // and the ends ±10000 give ∓10000.
  const std::pair<int, int> balance[] = {{0, 0},           {-1, 753},         {1, -753},
                                         {10000, -10000}, {-10000, 10000}, {5000, -9248}};
  for (auto [b, a] : balance) EXPECT_EQ(a, LinearToBalance(b)) << b;
}

// The packed code splits into nine fields. The rows show that fields 1 to 7 are the nibbles from
// the top down, and fields 8 and 9 are the upper and lower two bits of the lowest nibble, so 0xE
// gives 3 and 2.
TEST(Conversions, DvdTimeCodeFields) {
  struct Case {
    DWORD code;
    BYTE fields[9];
  };
  const Case cases[] = {
      {0x12345678, {1, 2, 3, 4, 5, 6, 7, 2, 0}},
      {0xFFFFFFFF, {15, 15, 15, 15, 15, 15, 15, 3, 3}},
      {0x00000001, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {0x0000000E, {0, 0, 0, 0, 0, 0, 0, 3, 2}},
  };
  for (const Case& c : cases) {
    BYTE f[9];
    // Nine separate out-parameters are filled, then compared one by one so that a failure names
    // the field.
    UnpackDVDTimeCode(c.code, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8]);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c.fields[i], f[i]) << std::hex << c.code << " field " << i + 1;
  }
}

// A filter without pins.
class PinlessFilter final : public com::Object, public IBaseFilter {
 public:
  TESS_IUNKNOWN_METHODS
  HRESULT GetClassID(CLSID* c) override { *c = GUID_NULL; return S_OK; }
  HRESULT Stop() override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Run(REFERENCE_TIME) override { return S_OK; }
  HRESULT GetState(DWORD, FILTER_STATE* s) override { *s = State_Stopped; return S_OK; }
  // The enumerator always reports no pins. AddRef hands the caller a counted reference, as COM
  // requires of an out-parameter.
  HRESULT EnumPins(IEnumPins** e) override {
    *e = new NoPins();
    (*e)->AddRef();
    return S_OK;
  }
  HRESULT FindPin(LPCWSTR, IPin**) override { return VFW_E_NOT_FOUND; }
  HRESULT QueryFilterInfo(FILTER_INFO* i) override { i->achName[0] = 0; i->pGraph = nullptr; return S_OK; }
  HRESULT JoinFilterGraph(IFilterGraph*, LPCWSTR) override { return S_OK; }
  HRESULT QueryVendorInfo(WideString*) override { return E_NOTIMPL; }

 private:
  class NoPins final : public com::Object, public IEnumPins {
   public:
    TESS_IUNKNOWN_METHODS
    HRESULT Next(ULONG, IPin**, ULONG* fetched) override {
      if (fetched) *fetched = 0;
      return S_FALSE;
    }
    HRESULT Skip(ULONG) override { return S_FALSE; }
    HRESULT Reset() override { return S_OK; }
    HRESULT Clone(IEnumPins**) override { return E_NOTIMPL; }

   private:
    IUnknown* FindInterface(REFIID r) { return r == IID_IUnknown || r == IID_IEnumPins ? this : nullptr; }
  };
  IUnknown* FindInterface(REFIID r) {
    // The cast selects the IBaseFilter base, so callers get the filter interface pointer.
    return r == IID_IUnknown || r == IID_IBaseFilter ? static_cast<IBaseFilter*>(this) : nullptr;
  }
};

// TPinList lists a filter's pins and TFilterList a graph's filters. A null source gives an empty
// list, and any index out of range raises EListError.
TEST(Lists, PinsOfFilters) {
  com::Ptr<IBaseFilter> pinless(new PinlessFilter());
  TPinList none(pinless.get());
  EXPECT_EQ(0, none.Count());
  TPinList nothing(nullptr);
  EXPECT_EQ(0, nothing.Count());
  EXPECT_THROW(none.Items(0), rtl::EListError);

  com::Ptr<IBaseFilter> renderer;
  // A stock video renderer has one input pin, which stays unconnected until a file is rendered.
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_VideoRenderer, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                                   renderer.PutVoid()));
  TPinList alone(renderer.get());
  ASSERT_EQ(1, alone.Count());
  EXPECT_FALSE(alone.Connected(0));

  // In a rendered graph every pin is connected.
  com::Ptr<IGraphBuilder> g;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
  // The renderer is added before rendering, so RenderFile connects to it instead of adding a
  // renderer of its own.
  ASSERT_EQ(S_OK, g->AddFilter(renderer.get(), u"Mine"));
  ASSERT_EQ(S_OK, g->RenderFile(media_test::W(media_test::Files().videoOnly).c_str(), nullptr));
  TPinList used(renderer.get());
  ASSERT_EQ(1, used.Count());
  EXPECT_TRUE(used.Connected(0));
  // Index 1 is past the only pin, and -1 is rejected as well.
  EXPECT_THROW(used.Connected(1), rtl::EListError);
  EXPECT_THROW(used.Items(-1), rtl::EListError);

  TFilterList filters(g.get());
  ASSERT_EQ(3, filters.Count());  // source, decoder, the renderer added first
  int found = 0;
  for (int i = 0; i < filters.Count(); ++i) {
    com::Ptr<IBaseFilter> f = filters.Items(i);
    ASSERT_TRUE(f);
    // SameObject compares COM identity, not raw interface pointers.
    if (com::SameObject(f.get(), renderer.get())) ++found;
  }
  EXPECT_EQ(1, found);
  TFilterList empty(nullptr);
  EXPECT_EQ(0, empty.Count());
}

// RegisterGraphInROT returns a nonzero cookie and lists the graph under "!FilterGraph <pointer>
// pid <process id>". Unregistering removes that name, and a second unregister with the same cookie
// fails.
TEST(RunningObjectTable, GraphRegistration) {
  com::Ptr<IGraphBuilder> g;
  ASSERT_EQ(S_OK, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder, g.PutVoid()));
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, RegisterGraphInROT(g.get(), cookie));
  EXPECT_NE(0u, cookie);
  com::Ptr<IRunningObjectTable> rot;
  ASSERT_EQ(S_OK, GetRunningObjectTable(0, rot.Put()));
  std::vector<WideString> names;
  rot->EnumRunning(&names);
  const WideString expected = rtl::Format(u"!FilterGraph %p pid %x", {static_cast<const void*>(g.get()), GetCurrentProcessId()});
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), expected));
  EXPECT_EQ(S_OK, UnregisterGraphFromROT(cookie));
  rot->EnumRunning(&names);
  EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), expected));
  EXPECT_TRUE(FAILED(UnregisterGraphFromROT(cookie)));
}

// FreeAndNil must set the variable to null before deleting the object, so a destructor that looks
// at the variable already sees null.
TEST(FreeAndNil, ClearsTheVariableBeforeFreeing) {
  struct Probe {
    // var refers to p itself, the very variable that is passed to FreeAndNil.
    Probe*& var;
    bool* clearedFirst;
    // Records, at the moment of destruction, whether p was already null.
    ~Probe() { *clearedFirst = var == nullptr; }
  };
  bool cleared = false;
  Probe* p = nullptr;
  // The initializer takes p by reference, so var binds to p before p is assigned the new object.
  p = new Probe{p, &cleared};
  FreeAndNil(p);
  EXPECT_EQ(nullptr, p);
  EXPECT_TRUE(cleared);
}

}  // namespace
