// What the playback components share: their exceptions, the check that turns
// a failed media result into an exception, the registration of a graph in the
// running-object table, the filter and pin lists, and unit conversions.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/dshow.h"
#include "platform/rtl/sysutils.h"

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
template <class T>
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

// A list of interfaces with the class library's list semantics (indexes
// checked, EListError "List index out of bounds (%d)").
class TInterfaceListBase {
 public:
  virtual ~TInterfaceListBase() = default;
  int Count() const { return int(items_.size()); }
  int Add(IUnknown* item);
  void Delete(int index);
  void Clear() { items_.clear(); }

 protected:
  IUnknown* Get(int index) const;
  std::vector<com::Ptr<IUnknown>> items_;
};

// The filters of a graph, in the order the graph enumerates them.
class TFilterList : public TInterfaceListBase {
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
class TPinList : public TInterfaceListBase {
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
