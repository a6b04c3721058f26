// Deflate and inflate as streams over another stream, and the two
// whole-stream routines the stored skins are packed and unpacked with.
//
//   TCompressionStream    write-only; what is written is compressed into the
//                         destination; freeing it finishes the data.
//   TDecompressionStream  read-only; reads the source's compressed data and
//                         hands out the expanded bytes; seeks forward only
//                         (or back to the start).
#pragma once

#include <cstdint>
#include <memory>

#include "classlib/Classes.h"

namespace rtl {
class EZlibError : public Exception { public: using Exception::Exception; };
class ECompressionError : public EZlibError { public: using EZlibError::EZlibError; };
class EDecompressionError : public EZlibError { public: using EZlibError::EZlibError; };
}  // namespace rtl
using rtl::EZlibError;
using rtl::ECompressionError;
using rtl::EDecompressionError;

// Scoped: the colour constants of the graphics unit use the same short names.
enum class TCompressionLevel { clNone, clFastest, clDefault, clMax };

class TCustomZlibStream : public TStream {
  TESS_CLASS(TCustomZlibStream, TStream)
 public:
  static constexpr int kBufferSize = 4096;
  ~TCustomZlibStream() override;
  TNotifyEvent OnProgress;

 protected:
  explicit TCustomZlibStream(TStream* strm);
  virtual void Progress(TObject* sender);
  struct ZState;
  TStream* strm_;
  int64_t strmPos_;
  std::unique_ptr<ZState> z_;
  uint8_t buffer_[kBufferSize];
};

class TCompressionStream : public TCustomZlibStream {
  TESS_CLASS(TCompressionStream, TCustomZlibStream)
 public:
  TCompressionStream(TCompressionLevel level, TStream* dest);
  // Finishes the compressed data; errors while finishing are swallowed here
  // (call Finish first to see them).
  ~TCompressionStream() override;
  // Writes the end of the compressed data; later writes raise.
  void Finish();
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return Seek(0, soCurrent); }

 private:
  void FlushBuffer();
  bool finished_ = false;
};

class TDecompressionStream : public TCustomZlibStream {
  TESS_CLASS(TDecompressionStream, TCustomZlibStream)
 public:
  explicit TDecompressionStream(TStream* source);
  ~TDecompressionStream() override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return -1; }
  // True once the end of the compressed data has been read.
  bool AtEnd() const { return ended_; }

 private:
  bool ended_ = false;
};

// Compresses the whole of source (from its start) into dest at the maximum level.
void CompressStream(TStream* source, TStream* dest);
// What DecompressStream expands at most unless its caller says otherwise.
constexpr int64_t kDecompressLimit = int64_t(256) << 20;

// Expands the whole compressed source (from its start) into dest, at most
// `limit` bytes. Damaged data, data that ends before the compressed stream
// does, and data that expands to more than `limit` bytes raise
// EDecompressionError; dest then holds what was expanded before (never more
// than `limit` bytes).
void DecompressStream(TStream* dest, TStream* source, int64_t limit = kDecompressLimit);
