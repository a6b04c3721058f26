/*
 * Shared helpers for the playback code. A failed media result becomes an EDirectShowException that
 * carries the platform's error text and the code in hexadecimal. A graph can be entered in the
 * running-object table under a cookie and later revoked with it. Linear volume and balance are
 * mapped onto logarithmic attenuation. The filter and pin lists are filled from the graph's or the
 * filter's enumerator, with each interface wrapped in a TMediaInterfaceHolder and unwrapped again
 * through MediaInterfaceOf.
 */
#include "playback/DSKitUtil.h"

#include <cmath>

AnsiString GetDSErrorText(HRESULT Result) {
  char buffer[256];
  // The count that comes back is used as the text's length, and 255 leaves room in the buffer for
  // the terminator.
  DWORD n = AMGetErrorTextA(Result, buffer, 255);
  return AnsiString(buffer, n);
}

WideString ComposeDSErrorMessage(const AnsiString& Text, HRESULT Result) {
  // The cast to uint32_t makes a failure code, which is negative as an HRESULT, print as eight
  // digits with no sign, for example 0x80004005 as " ($80004005).".
  return rtl::AnsiToWide(Text) + rtl::Format(u" ($%X).", {uint32_t(Result)});
}

HRESULT CheckDSResult(HRESULT Result) {
  if (SUCCEEDED(Result)) return Result;
  throw EDirectShowException(ComposeDSErrorMessage(GetDSErrorText(Result), Result), Result);
}

HRESULT RegisterGraphInROT(IUnknown* Graph, DWORD& Cookie) {
  com::Ptr<IRunningObjectTable> rot;
  HRESULT hr = GetRunningObjectTable(0, rot.Put());
  if (FAILED(hr)) return hr;
  // The graph's address and the process id together give each graph of each process its own item
  // name under the "!" delimiter.
  WideString item = rtl::Format(u"FilterGraph %p pid %x", {static_cast<const void*>(Graph), GetCurrentProcessId()});
  com::Ptr<IMoniker> moniker;
  hr = CreateItemMoniker(u"!", item.c_str(), moniker.Put());
  if (FAILED(hr)) return hr;
  return rot->Register(0, Graph, moniker.get(), &Cookie);
}

HRESULT UnregisterGraphFromROT(DWORD Cookie) {
  com::Ptr<IRunningObjectTable> rot;
  HRESULT hr = GetRunningObjectTable(0, rot.Put());
  if (FAILED(hr)) return hr;
  return rot->Revoke(Cookie);
}

// There are 10000 units of 100 ns in a millisecond: 15000000 gives 1500, and -15000 gives -1
// because division truncates towards zero.
int64_t RefTimeToMilliseconds(int64_t Time) { return Time / 10000; }

// Rounding to the nearest integer, ties to even.
static int RoundEven(double v) { return int(std::nearbyint(v)); }

// 0 gives ln 1 = 0, so -10000; 10000 gives ln 10001 × 1085.73 ≈ 10000.05, which rounds to 10000,
// so 0; 5000 gives ≈ 9247.6, which rounds to 9248, so -752.
int LinearToAttenuation(int Value) { return RoundEven(std::log(double(Value) + 1) * 1085.73) - 10000; }

int LinearToBalance(int Value) {
  int r = RoundEven(std::log(double(std::abs(Value)) + 1) * 1085.73);
  // The sign is flipped, so -10000 gives 10000 and 10000 gives -10000.
  return Value < 0 ? r : -r;
}

void UnpackDVDTimeCode(DWORD Code, BYTE& F1, BYTE& F2, BYTE& F3, BYTE& F4, BYTE& F5, BYTE& F6, BYTE& F7, BYTE& F8,
                       BYTE& F9) {
  // Seven 4-bit fields come from bit 31 down to bit 4, then two 2-bit fields from bits 3–2 and
  // 1–0.
  F1 = BYTE((Code >> 28) & 0xF);
  F2 = BYTE((Code >> 24) & 0xF);
  F3 = BYTE((Code >> 20) & 0xF);
  F4 = BYTE((Code >> 16) & 0xF);
  F5 = BYTE((Code >> 12) & 0xF);
  F6 = BYTE((Code >> 8) & 0xF);
  F7 = BYTE((Code >> 4) & 0xF);
  F8 = BYTE((Code >> 2) & 0x3);
  F9 = BYTE(Code & 0x3);
}

// ---------------------------------------------------------------- lists

com::Ptr<IUnknown> MediaInterfaceOf(const TInterfaceList& list, int index) {
  IInterface* entry = list.Get(index);
  void* holder = nullptr;
  // An entry that does not answer to the holder interface yields an empty pointer rather than an
  // error.
  if (!entry || entry->QueryInterface(IMediaInterfaceHolder::IID, &holder) != S_OK || !holder) return nullptr;
  // Attach takes over the reference that QueryInterface handed out, so it is released once h
  // leaves scope.
  IPtr<IMediaInterfaceHolder> h = IPtr<IMediaInterfaceHolder>::Attach(static_cast<IMediaInterfaceHolder*>(holder));
  return com::Ptr<IUnknown>(h->MediaInterface());
}

TFilterList::TFilterList(IFilterGraph* FilterGraph) : graph_(FilterGraph) {
  if (!graph_) return;
  com::Ptr<IEnumFilters> e;
  if (FAILED(graph_->EnumFilters(e.Put())) || !e) return;
  IBaseFilter* f = nullptr;
  while (e->Next(1, &f, nullptr) == S_OK) {
    Add(f);
    // Each filter from Next carries a reference of the enumerator's, which is dropped once Add has
    // wrapped the filter.
    f->Release();
  }
}

TFilterList::~TFilterList() = default;

com::Ptr<IBaseFilter> TFilterList::Items(int index) const { return MediaInterfaceOf(*this, index).As<IBaseFilter>(); }

int TFilterList::Add(IBaseFilter* Filter) { return TInterfaceList::Add(static_cast<IMediaInterfaceHolder*>(new TMediaInterfaceHolder(Filter))); }

TPinList::TPinList(IBaseFilter* BaseFilter) : filter_(BaseFilter) {
  Clear();
  if (!filter_) return;
  com::Ptr<IEnumPins> e;
  if (FAILED(filter_->EnumPins(e.Put())) || !e) return;
  IPin* p = nullptr;
  while (e->Next(1, &p, nullptr) == S_OK) {
    Add(p);
    p->Release();
  }
}

TPinList::~TPinList() {
  filter_ = nullptr;  // the kept filter goes first, then the entries
  Clear();
}

com::Ptr<IPin> TPinList::Items(int index) const { return MediaInterfaceOf(*this, index).As<IPin>(); }

bool TPinList::Connected(int index) const {
  com::Ptr<IPin> peer;
  // This is true only when ConnectedTo reports S_OK and also hands back a peer; the peer's
  // reference goes when peer does.
  return Items(index)->ConnectedTo(peer.Put()) == S_OK && peer;
}

int TPinList::Add(IPin* Pin) { return TInterfaceList::Add(static_cast<IMediaInterfaceHolder*>(new TMediaInterfaceHolder(Pin))); }
