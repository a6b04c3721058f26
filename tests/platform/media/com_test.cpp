// The object model: identifiers, counted interfaces, the class registry, the
// running-object table and the texts of result codes.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/media/dshow.h"

namespace {

TEST(Guid, TextRoundTrip) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Braces are optional and hex digits may be either case. The 31-digit text, the one with G, the
  // undashed one and the empty text are refused. Every accepted form prints back in upper case
  // with braces.
  const Case cases[] = {
      {"{E436EBB3-524F-11CE-9F53-0020AF0BA770}", true},
      {"e436ebb3-524f-11ce-9f53-0020af0ba770", true},
      {"{E436EBB3-524F-11CE-9F53-0020AF0BA77}", false},
      {"{E436EBB3-524F-11CE-9F53-0020AF0BA77G}", false},
      {"E436EBB3524F11CE9F530020AF0BA770", false},
      {"", false},
  };
  for (const Case& c : cases) {
    GUID g;
    ASSERT_EQ(c.ok, com::StringToGuid(c.text, g)) << c.text;
    if (c.ok) {
      EXPECT_TRUE(g == CLSID_FilterGraph) << c.text;
      EXPECT_EQ("{E436EBB3-524F-11CE-9F53-0020AF0BA770}", com::GuidToString(g));
    }
  }
  EXPECT_FALSE(CLSID_FilterGraph == CLSID_VideoRenderer);
}

class Counted final : public com::Object, public IPropertyBag {
 public:
  // destroyed_ points at a counter owned by the test and raised on deletion, so a test can see
  // when the last reference went.
  explicit Counted(int* destroyed) : destroyed_(destroyed) {}
  ~Counted() override { ++*destroyed_; }
  TESS_IUNKNOWN_METHODS
  HRESULT Read(LPCWSTR, Variant*) override { return E_NOTIMPL; }
  HRESULT Write(LPCWSTR, const Variant&) override { return E_NOTIMPL; }

 private:
  // Answers IID_IUnknown and IID_IPropertyBag with the same IPropertyBag pointer, which is why
  // SameObject holds for the two in the test below. Any other id yields null.
  IUnknown* FindInterface(REFIID riid) {
    return riid == IID_IUnknown || riid == IID_IPropertyBag ? static_cast<IPropertyBag*>(this) : nullptr;
  }
  int* destroyed_;
};

TEST(ComObject, CountingAndQueryInterface) {
  int destroyed = 0;
  {
    com::Ptr<IPropertyBag> bag(new Counted(&destroyed));
    com::Ptr<IUnknown> unk = bag.As<IUnknown>();
    ASSERT_TRUE(unk);
    EXPECT_TRUE(com::SameObject(unk.get(), bag.get()));
    EXPECT_FALSE(bag.As<IMoniker>());
    // The pointer is set non-null in advance, so the test sees that a refused query clears it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(E_NOINTERFACE, bag->QueryInterface(IID_IMoniker, &p));
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(E_POINTER, bag->QueryInterface(IID_IUnknown, nullptr));
    EXPECT_EQ(0, destroyed);
  }
  EXPECT_EQ(1, destroyed) << "the last release frees the object, once";
}

TEST(ClassRegistry, CreateByClass) {
  struct Case {
    CLSID clsid;
    IUnknown* outer;
    HRESULT expected;
  };
  int dummy = 0;
  com::Ptr<IPropertyBag> outer(new Counted(&dummy));
  const Case cases[] = {
      {CLSID_FilterGraph, nullptr, S_OK},
      {CLSID_VideoRenderer, nullptr, S_OK},
      {CLSID_VideoMixingRenderer9, nullptr, S_OK},
      {CLSID_DSoundRender, nullptr, S_OK},
      {CLSID_CaptureGraphBuilder2, nullptr, REGDB_E_CLASSNOTREG},
      {CLSID_DvdGraphBuilder, nullptr, REGDB_E_CLASSNOTREG},
      {CLSID_FilterGraph, outer.get(), CLASS_E_NOAGGREGATION},
  };
  for (const Case& c : cases) {
    com::Ptr<IUnknown> obj;
    // Aggregation is refused with CLASS_E_NOAGGREGATION, and classes absent from the registry give
    // REGDB_E_CLASSNOTREG. obj is set exactly when the call succeeds.
    EXPECT_EQ(c.expected, CoCreateInstance(c.clsid, c.outer, CLSCTX_INPROC_SERVER, IID_IUnknown, obj.PutVoid()))
        << com::GuidToString(c.clsid);
    EXPECT_EQ(SUCCEEDED(c.expected), bool(obj));
  }
  // A graph is not a renderer.
  com::Ptr<IBaseFilter> f;
  EXPECT_EQ(E_NOINTERFACE, CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, f.PutVoid()));
  // A registration of our own, then gone again.
  const GUID mine{0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
  // The factory's local Ptr drops its reference on return, and QueryInterface has added the one
  // handed back through ppv, so the object outlives the factory.
  CoRegisterClass(mine, [&](REFIID riid, void** ppv) {
    com::Ptr<IPropertyBag> o(new Counted(&dummy));
    return o->QueryInterface(riid, ppv);
  });
  com::Ptr<IPropertyBag> made;
  EXPECT_EQ(S_OK, CoCreateInstance(mine, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyBag, made.PutVoid()));
  CoUnregisterClass(mine);
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(mine, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyBag, made.PutVoid()));
}

TEST(RunningObjectTable, RegisterFindRevoke) {
  com::Ptr<IRunningObjectTable> rot;
  ASSERT_EQ(S_OK, GetRunningObjectTable(0, rot.Put()));
  // The reserved argument must be 0.
  EXPECT_EQ(E_INVALIDARG, GetRunningObjectTable(1, rot.Put()));
  ASSERT_EQ(S_OK, GetRunningObjectTable(0, rot.Put()));
  int destroyed = 0;
  com::Ptr<IPropertyBag> obj(new Counted(&destroyed));
  com::Ptr<IMoniker> name;
  ASSERT_EQ(S_OK, CreateItemMoniker(u"!", u"FilterGraph 0000ABCD pid 1F", name.Put()));
  WideString display;
  name->GetDisplayName(&display);
  EXPECT_EQ(u"!FilterGraph 0000ABCD pid 1F", display);
  DWORD cookie = 0;
  ASSERT_EQ(S_OK, rot->Register(0, obj.get(), name.get(), &cookie));
  // A successful registration hands out a non-zero cookie.
  EXPECT_NE(0u, cookie);
  EXPECT_EQ(S_OK, rot->IsRunning(name.get()));
  com::Ptr<IUnknown> found;
  ASSERT_EQ(S_OK, rot->GetObject(name.get(), found.Put()));
  EXPECT_TRUE(com::SameObject(found.get(), obj.get()));
  found = nullptr;
  // Both test references are gone here, so the object lives on only through the table's reference
  // until Revoke drops it.
  obj = nullptr;
  EXPECT_EQ(0, destroyed) << "the table holds what it registered";
  EXPECT_EQ(S_OK, rot->Revoke(cookie));
  EXPECT_EQ(1, destroyed);
  EXPECT_EQ(S_FALSE, rot->IsRunning(name.get()));
  // A cookie that has already been revoked is refused.
  EXPECT_EQ(E_INVALIDARG, rot->Revoke(cookie));
}

TEST(ErrorText, CodesOfTheLayerHaveTheirOwnTexts) {
  const HRESULT codes[] = {E_FAIL, E_NOINTERFACE, E_FILE_NOT_FOUND, VFW_E_UNSUPPORTED_STREAM,
                           VFW_E_INVALID_FILE_FORMAT, VFW_E_CANNOT_RENDER, VFW_E_NOT_CONNECTED,
                           VFW_E_WRONG_STATE, VFW_S_PARTIAL_RENDER, VFW_S_AUDIO_NOT_RENDERED,
                           VFW_S_VIDEO_NOT_RENDERED, VFW_E_VMR_NOT_IN_MIXER_MODE, REGDB_E_CLASSNOTREG};
  char generic[256];
  // A code outside the listed ones still gets a text, and that text is the baseline every listed
  // code must differ from.
  AMGetErrorTextA(HRESULT(0x8FFF1234), generic, sizeof generic);
  EXPECT_GT(std::strlen(generic), 0u) << "unknown codes still get a text";
  std::vector<std::string> seen;
  for (HRESULT hr : codes) {
    char buf[256];
    DWORD n = AMGetErrorTextA(hr, buf, sizeof buf);
    // The returned count is the text length without the terminating NUL.
    EXPECT_EQ(n, std::strlen(buf));
    EXPECT_STRNE(generic, buf) << std::hex << hr;
    for (auto& s : seen) EXPECT_NE(s, buf) << std::hex << hr;
    seen.push_back(buf);
    WCHAR wbuf[256];
    EXPECT_EQ(n, AMGetErrorTextW(hr, wbuf, 256));
  }
  // The text is cut to the buffer, with its terminating NUL.
  char small[8];
  std::memset(small, 'x', sizeof small);
  // An 8-byte buffer holds 7 characters and the NUL, and 7 is returned. A zero-size buffer gets
  // nothing and 0 is returned.
  EXPECT_EQ(7u, AMGetErrorTextA(E_FAIL, small, sizeof small));
  EXPECT_EQ('\0', small[7]);
  EXPECT_EQ(0u, AMGetErrorTextA(E_FAIL, small, 0));
}

}  // namespace
