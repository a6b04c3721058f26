// The structured-storage stream interface through which streams are handed
// to the browser layer and other interface-based consumers.
#pragma once

#include "classlib/System.h"

// Origins for Seek's move: the start, the current position or the end of the stream.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;
constexpr DWORD STATFLAG_DEFAULT = 0;
// Asks Stat to leave pwcsName empty.
constexpr DWORD STATFLAG_NONAME = 1;
// The type that Stat reports for a stream.
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STGM_READ = 0;

// Failure codes that stream methods return instead of raising.
constexpr HRESULT STG_E_INVALIDFUNCTION = HRESULT(0x80030001);
constexpr HRESULT STG_E_INVALIDPOINTER = HRESULT(0x80030009);
constexpr HRESULT STG_E_MEDIUMFULL = HRESULT(0x80030070);
constexpr HRESULT STG_E_INVALIDPARAMETER = HRESULT(0x80030057);
constexpr HRESULT STG_E_CANTSAVE = HRESULT(0x80030103);
constexpr HRESULT STG_E_READFAULT = HRESULT(0x8003001E);
constexpr HRESULT STG_E_WRITEFAULT = HRESULT(0x8003001D);

// Filled by Stat. cbSize is the stream's length in bytes, and the name is a WideString rather than
// a pointer.
struct STATSTG {
  WideString pwcsName;
  DWORD type = 0;
  uint64_t cbSize = 0;
  DWORD grfMode = 0;
  DWORD grfLocksSupported = 0;
};

class ISequentialStream : public IInterface {
 public:
  using Base = IInterface;
  static constexpr TGUID IID{0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
  // pcbRead receives the number of bytes actually read, which can be fewer than cb.
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

 protected:
  // Protected, so an object cannot be destroyed through an interface pointer.
  ~ISequentialStream() = default;
};

class IStream : public ISequentialStream {
 public:
  using Base = ISequentialStream;
  static constexpr TGUID IID{0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  // move is signed and counted from origin. newPosition receives the resulting offset.
  virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPosition) = 0;
  virtual HRESULT SetSize(uint64_t newSize) = 0;
  virtual HRESULT CopyTo(IStream* target, uint64_t cb, uint64_t* cbRead, uint64_t* cbWritten) = 0;
  virtual HRESULT Commit(DWORD flags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t offset, uint64_t cb, DWORD lockType) = 0;
  virtual HRESULT UnlockRegion(uint64_t offset, uint64_t cb, DWORD lockType) = 0;
  virtual HRESULT Stat(STATSTG* statstg, DWORD statFlag) = 0;
  virtual HRESULT Clone(IStream** stm) = 0;

 protected:
  ~IStream() = default;
};
