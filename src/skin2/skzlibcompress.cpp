/*
 * Wraps zlib's deflate and inflate as streams over another TStream, plus two routines that
 * compress or expand a whole stream. Both stream kinds share the base's z_stream, a 4096-byte
 * buffer_ and strmPos_, which is the underlying stream's position after this object's last
 * transfer. Each Read, Write and Finish first moves the underlying stream back to strmPos_, so
 * other code may move it in between. Compression uses buffer_ for output and writes it out
 * whenever it fills; decompression fills buffer_ with input from the source. Progress fires after
 * each buffer moved.
 */
#include "skin2/skzlibcompress.h"
#include "platform/rtl/scope.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {
const char* const kInvalidOperation = "Invalid stream operation";
const char* const kCompressError = "error";
const char* const kDecompressError = "compression error";

// clDefault, and any other value, maps to -1, which is zlib's default level.
int ZLevel(TCompressionLevel level) {
  switch (level) {
    case TCompressionLevel::clNone: return 0;
    case TCompressionLevel::clFastest: return 1;
    case TCompressionLevel::clMax: return 9;
    default: return -1;
  }
}

// Negative zlib codes are errors; non-negative ones such as Z_STREAM_END pass through for the
// caller to test.
int CCheck(int code) {
  if (code < 0) throw ECompressionError(kCompressError);
  return code;
}

// Z_NEED_DICT is positive, so without this test it would pass as success.
int DCheck(int code) {
  // A need-dictionary answer is a stream this reader cannot expand either.
  if (code < 0 || code == Z_NEED_DICT) throw EDecompressionError(kDecompressError);
  return code;
}
}  // namespace

struct TCustomZlibStream::ZState {
  z_stream s;
};

// Zeroing leaves zalloc, zfree and opaque null, so zlib uses its default allocator. The starting
// position of the underlying stream becomes the first write or read point.
TCustomZlibStream::TCustomZlibStream(TStream* strm) : strm_(strm), z_(new ZState) {
  std::memset(&z_->s, 0, sizeof z_->s);
  strmPos_ = strm_->Position();
}

TCustomZlibStream::~TCustomZlibStream() = default;

void TCustomZlibStream::Progress(TObject* sender) {
  if (OnProgress) OnProgress(sender);
}

// ---------------------------------------------------------------- compression

TCompressionStream::TCompressionStream(TCompressionLevel level, TStream* dest) : TCustomZlibStream(dest) {
  // deflate writes into buffer_, so the whole buffer is free before the first call.
  z_->s.next_out = buffer_;
  z_->s.avail_out = kBufferSize;
  CCheck(deflateInit(&z_->s, ZLevel(level)));
}

// Called only when avail_out is 0, so the full kBufferSize bytes are output. It then resets the
// buffer and records where the next block goes.
void TCompressionStream::FlushBuffer() {
  strm_->WriteBuffer(buffer_, kBufferSize);
  z_->s.next_out = buffer_;
  z_->s.avail_out = kBufferSize;
  strmPos_ = strm_->Position();
  Progress(this);
}

int64_t TCompressionStream::Write(const void* buffer, int64_t count) {
  if (finished_) throw ECompressionError(kInvalidOperation);
  const uint8_t* p = static_cast<const uint8_t*>(buffer);
  int64_t left = count;
  // Writing resumes where this stream left off, even if someone else moved the destination.
  if (strm_->Position() != strmPos_) strm_->SetPosition(strmPos_);
  while (left > 0) {
    // avail_in is a uInt, so the int64_t count is fed in pieces of at most 1 << 30 bytes. For
    // example, a 3 GiB write goes in three pieces.
    uInt piece = uInt(std::min<int64_t>(left, 1 << 30));
    z_->s.next_in = const_cast<Bytef*>(p);
    z_->s.avail_in = piece;
    // deflate stops with input left when buffer_ fills; flushing and looping drains the whole
    // piece.
    while (z_->s.avail_in > 0) {
      CCheck(deflate(&z_->s, Z_NO_FLUSH));
      if (z_->s.avail_out == 0) FlushBuffer();
    }
    p += piece;
    left -= piece;
  }
  return count;
}

void TCompressionStream::Finish() {
  // A second call does nothing. This happens, for example, when the destructor runs after an
  // explicit Finish.
  if (finished_) return;
  finished_ = true;
  z_->s.next_in = nullptr;
  z_->s.avail_in = 0;
  if (strm_->Position() != strmPos_) strm_->SetPosition(strmPos_);
  // deflateEnd runs on every way out of Finish, including when CCheck or a write throws.
  rtl::ScopeExit done([&] { deflateEnd(&z_->s); });
  while (CCheck(deflate(&z_->s, Z_FINISH)) != Z_STREAM_END && z_->s.avail_out == 0) FlushBuffer();
  // A full buffer at the very end is written by the loop above only while
  // more output follows; write what the buffer holds now.
  if (z_->s.avail_out < uInt(kBufferSize)) {
    // Writes only the filled part. For example, 1000 free bytes left leaves 3096 bytes to write.
    strm_->WriteBuffer(buffer_, kBufferSize - z_->s.avail_out);
    strmPos_ = strm_->Position();
  }
}

// Finish errors are dropped because an exception leaving a destructor would terminate the program.
TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
  }
}

int64_t TCompressionStream::Read(void*, int64_t) { throw ECompressionError(kInvalidOperation); }

int64_t TCompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  // The only seek accepted is a position query. It answers with the count of uncompressed bytes
  // taken so far, and GetSize relies on it.
  if (offset == 0 && origin == soCurrent) return int64_t(z_->s.total_in);
  throw ECompressionError(kInvalidOperation);
}

// ---------------------------------------------------------------- decompression

TDecompressionStream::TDecompressionStream(TStream* source) : TCustomZlibStream(source) {
  // No input is held yet; the first Read fills buffer_ from the source.
  z_->s.next_in = buffer_;
  z_->s.avail_in = 0;
  DCheck(inflateInit(&z_->s));
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(&z_->s); }

int64_t TDecompressionStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int64_t produced = 0;
  if (strm_->Position() != strmPos_) strm_->SetPosition(strmPos_);
  while (produced < count && !ended_) {
    if (z_->s.avail_in == 0) {
      int64_t n = strm_->Read(buffer_, kBufferSize);
      // If the source runs dry before the compressed data ends, the bytes produced so far are
      // returned and AtEnd stays false.
      if (n <= 0) return produced;
      z_->s.next_in = buffer_;
      z_->s.avail_in = uInt(n);
      strmPos_ = strm_->Position();
      Progress(this);
    }
    // This is the same 1 << 30 cap as for compression, because avail_out is a uInt.
    uInt room = uInt(std::min<int64_t>(count - produced, 1 << 30));
    z_->s.next_out = out + produced;
    z_->s.avail_out = room;
    int code = DCheck(inflate(&z_->s, Z_NO_FLUSH));
    // The bytes produced are the room offered minus what inflate left unused.
    produced += room - z_->s.avail_out;
    if (code == Z_STREAM_END) {
      ended_ = true;
      // Bytes after the compressed data stay in the source.
      strmPos_ -= z_->s.avail_in;
      z_->s.avail_in = 0;
      // For example, if a 4096-byte read ended at 10000 and 96 bytes were unused, the source is
      // put back to 9904.
      strm_->SetPosition(strmPos_);
    }
  }
  return produced;
}

int64_t TDecompressionStream::Write(const void*, int64_t) { throw EDecompressionError(kInvalidOperation); }

// Seeks only forward, by reading and dropping bytes. For example, with total_out at 5000, a seek
// to 8000 from the beginning skips 3000 bytes. Offset 0 from the beginning restarts inflation
// instead.
int64_t TDecompressionStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t total = int64_t(z_->s.total_out);
  int64_t skip = -1;
  if (offset == 0 && origin == soBeginning) {
    DCheck(inflateReset(&z_->s));
    z_->s.next_in = buffer_;
    z_->s.avail_in = 0;
    ended_ = false;
    // The restart reads the source from position 0, not from where this stream started.
    strm_->SetPosition(0);
    strmPos_ = 0;
    return 0;
  }
  if (origin == soCurrent && offset >= 0) skip = offset;
  else if (origin == soBeginning && offset >= total) skip = offset - total;
  if (skip < 0) throw EDecompressionError(kInvalidOperation);
  uint8_t scratch[kBufferSize];
  while (skip > 0) {
    int64_t piece = std::min<int64_t>(skip, kBufferSize);
    int64_t got = Read(scratch, piece);
    // At the end of the data the skip stops short; the returned position shows how far it got.
    if (got <= 0) break;
    skip -= got;
  }
  return int64_t(z_->s.total_out);
}

// ---------------------------------------------------------------- whole streams

void CompressStream(TStream* source, TStream* dest) {
  TCompressionStream z(TCompressionLevel::clMax, dest);
  // Reads the source in 4096-byte blocks until Read returns 0 or less.
  source->SetPosition(0);
  uint8_t block[TCustomZlibStream::kBufferSize];
  for (;;) {
    int64_t n = source->Read(block, sizeof block);
    if (n <= 0) break;
    z.Write(block, n);
  }
  // Finish is called here so its errors reach the caller rather than being dropped by the
  // destructor.
  z.Finish();
}

void DecompressStream(TStream* dest, TStream* source, int64_t limit) {
  source->SetPosition(0);
  TDecompressionStream z(source);
  uint8_t block[TCustomZlibStream::kBufferSize];
  for (int64_t left = limit;;) {
    // One byte past the limit tells data that ends there from data that
    // goes on.
    int64_t n = z.Read(block, std::min<int64_t>(sizeof block, left + 1));
    if (n <= 0) break;
    // For example, with 3 bytes left, up to 4 are asked for. If 4 arrive, only 3 are written
    // before the error, so dest never exceeds limit.
    if (n > left) {
      dest->WriteBuffer(block, left);
      throw EDecompressionError(kDecompressError);
    }
    dest->WriteBuffer(block, n);
    left -= n;
  }
  // The source ran out before the compressed stream ended.
  if (!z.AtEnd()) throw EDecompressionError(kDecompressError);
}
