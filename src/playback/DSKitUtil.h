// What the playback components share: their exceptions, the check that turns
// a failed media result into an exception, the registration of a graph in the
// running-object table, the filter and pin lists, and unit conversions.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "classlib/Classes.h"
#include "platform/rtl/sysutils.h"

// The media layer's component object model beside the class library's. The
// two agree on everything but the media layer's unused spellings TGUID (its
// GUID) and IInterface (its IUnknown), which the class library has as types
// of its own, and a storage error code both define; those media names are
// kept out of the way while the media declarations are read. In a unit that also uses the class
// library, include the media layer's headers through this one.
#pragma push_macro("TGUID")
#pragma push_macro("IInterface")
#pragma push_macro("STG_E_INVALIDPARAMETER")
#undef TGUID
#undef IInterface
#undef STG_E_INVALIDPARAMETER
#define TGUID TessMediaTGUID
#define IInterface TessMediaIInterface
#define STG_E_INVALIDPARAMETER TessMediaSTG_E_INVALIDPARAMETER
#include "platform/media/dshow.h"
#pragma pop_macro("STG_E_INVALIDPARAMETER")
#pragma pop_macro("IInterface")
#pragma pop_macro("TGUID")

// A failed media call: the message is the platform's text for the code.
class EDirectShowException : public Exception {
 public:
  EDirectShowException(const WideString& message, HRESULT code) : Exception(message), ErrorCode(code) {}
  HRESULT ErrorCode;
};

// A set-up fault of the video window's own.
class EDSKitException : public Exception {
 public:
  explicit EDSKitException(const WideString& message, HRESULT code = 0) : Exception(message), ErrorCode(code) {}
  HRESULT ErrorCode;
};

// Takes the object out of the variable, clears the variable, then frees it.
// (Class-library objects go through the class library's FreeAndNil, which
// frees them with Free.)
template <class T>
  requires(!std::is_base_of_v<TObject, T>)
void FreeAndNil(T*& object) {
  T* p = object;
  object = nullptr;
  delete p;
}

// Success codes come back unchanged; a failure raises EDirectShowException
// with the platform's text followed by " ($XXXXXXXX).".
HRESULT CheckDSResult(HRESULT Result);
// The message of the exception: the text as it stands (a "%" in it is no
// format), then the code in upper-case hexadecimal: "... ($80004005).".
WideString ComposeDSErrorMessage(const AnsiString& Text, HRESULT Result);
// The platform's text for a media result (up to 255 characters).
AnsiString GetDSErrorText(HRESULT Result);

// Makes a graph visible to outside inspection tools while it runs.
HRESULT RegisterGraphInROT(IUnknown* Graph, DWORD& Cookie);
HRESULT UnregisterGraphFromROT(DWORD Cookie);

// 100 ns units to milliseconds, truncated towards zero.
int64_t RefTimeToMilliseconds(int64_t Time);
// Linear volume 0..10000 to hundredths of a decibel (-10000..0).
int LinearToAttenuation(int Value);
// Linear balance -10000..10000 to the platform's attenuation of one side.
int LinearToBalance(int Value);
// The nine fields of a packed disc time code, most significant first.
void UnpackDVDTimeCode(DWORD Code, BYTE& F1, BYTE& F2, BYTE& F3, BYTE& F4, BYTE& F5, BYTE& F6, BYTE& F7, BYTE& F8,
                       BYTE& F9);

// A media-layer interface held in one of the class library's interface
// lists: the lists hold class-library interfaces, so each entry wraps one.
class IMediaInterfaceHolder : public IInterface {
 public:
  using Base = IInterface;
  static constexpr TGUID IID{0x6B0E9A51, 0x3C2D, 0x4E7F, {0x9A, 0x10, 0x5D, 0x21, 0x7C, 0x3E, 0x43, 0x10}};
  virtual IUnknown* MediaInterface() = 0;

 protected:
  ~IMediaInterfaceHolder() = default;
};

class TMediaInterfaceHolder : public TInterfacedObject, public IMediaInterfaceHolder {
  TESS_CLASS(TMediaInterfaceHolder, TInterfacedObject)
  TESS_INTERFACES(IMediaInterfaceHolder)
 public:
  explicit TMediaInterfaceHolder(IUnknown* item) : item_(item) {}
  HRESULT QueryInterface(const TGUID& iid, void** obj) override { return TInterfacedObject::QueryInterface(iid, obj); }
  ULONG _AddRef() override { return TInterfacedObject::_AddRef(); }
  ULONG _Release() override { return TInterfacedObject::_Release(); }
  IUnknown* MediaInterface() override { return item_.get(); }

 private:
  com::Ptr<IUnknown> item_;
};

// The media interface of entry i of a class-library interface list (empty
// when the entry holds none). Index errors raise EListError.
com::Ptr<IUnknown> MediaInterfaceOf(const TInterfaceList& list, int index);

// The filters of a graph, in the order the graph enumerates them.
class TFilterList : public TInterfaceList {
  TESS_CLASS(TFilterList, TInterfaceList)
 public:
  explicit TFilterList(IFilterGraph* FilterGraph = nullptr);
  ~TFilterList() override;
  com::Ptr<IBaseFilter> Items(int index) const;
  int Add(IBaseFilter* Filter);
  IFilterGraph* Graph() const { return graph_.get(); }

 private:
  com::Ptr<IFilterGraph> graph_;
};

// The pins of a filter, in enumeration order.
class TPinList : public TInterfaceList {
  TESS_CLASS(TPinList, TInterfaceList)
 public:
  explicit TPinList(IBaseFilter* BaseFilter = nullptr);
  ~TPinList() override;
  com::Ptr<IPin> Items(int index) const;
  bool Connected(int index) const;
  int Add(IPin* Pin);
  IBaseFilter* Filter() const { return filter_.get(); }

 private:
  com::Ptr<IBaseFilter> filter_;
};
