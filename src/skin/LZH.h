// The decoder of packed skin files: an LZSS coder over a 4096-byte ring whose
// literals, match lengths and positions are Huffman coded, the literal and
// length alphabet adaptively (the LZHUF bit stream).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/sysutils.h"

class ElzhException : public Exception {
 public:
  using Exception::Exception;
};

// Byte pumps of the decoder. Read delivers up to count bytes into buffer and
// says how many it delivered in actual (0 at the end of the input); Write
// takes count bytes and says how many it took.
using TLZHReadProc = void (*)(void* context, void* buffer, uint32_t count, uint32_t& actual);
using TLZHWriteProc = void (*)(void* context, const void* buffer, uint32_t count, uint32_t& actual);

namespace lzh {
constexpr int N = 4096;          // ring buffer
constexpr int F = 60;            // longest match
constexpr int THRESHOLD = 2;     // matches are longer than this
constexpr int N_CHAR = 256 - THRESHOLD + F;  // literals and match lengths: 314
constexpr int T = 2 * N_CHAR - 1;            // nodes of the tree: 627
constexpr int R = T - 1;                     // the root: 626
constexpr unsigned MAX_FREQ = 0x8000;        // the tree is rebuilt at this root frequency

// The position code: the high 6 bits of a match position are a prefix code
// of 3 to 8 bits (PositionCodeLength / PositionCode, the code left-aligned
// in 8 bits); the low 6 bits follow as they are.
int PositionCodeLength(int high6);
int PositionCode(int high6);
}  // namespace lzh

class TLZH {
 public:
  // Raises ElzhException "LZH : Cannot get memory for dictionary tables"
  // when the tables cannot be had.
  TLZH();

  // Decodes until at least size bytes were produced; at most size bytes are
  // handed to write. Missing input bytes read as zero.
  void Unpack(uint32_t size, TLZHWriteProc write, void* writeContext, TLZHReadProc read, void* readContext);

  // Set by a reader that refuses a stream ending before its data: decoding
  // then stops at the first symbol that needs bits beyond the input's end,
  // so that the output grows only with the input really there.
  bool StopAtInputEnd = false;

  // After Unpack: input bytes that read delivered, and bits the decoder took
  // from the input. More bits taken than delivered means that the stream
  // ended before the data did. Read is asked for whole blocks, so it may
  // have delivered bytes beyond the last one decoded.
  uint64_t BytesRead() const { return bytesRead_; }
  uint64_t BitsUsed() const { return bitsLoaded_ - uint64_t(bitCount_); }
  bool InputExhausted() const { return BitsUsed() > bytesRead_ * 8; }
  // Bytes produced by the last Unpack (what write was given).
  uint64_t BytesWritten() const { return bytesWritten_; }

  // The adaptive tree keeps its shape rules: parents and sons point at each
  // other, every inner node's frequency is the sum of its sons', and the
  // frequencies never fall from one node to the next.
  bool ModelIsConsistent() const;

 private:
  static constexpr uint32_t kInputBlock = 4096;

  void StartHuff();
  void Reconstruct();
  void Update(int c);
  void FillBits();
  int GetBit() {
    if (bitCount_ == 0) FillBits();
    int bit = int(bitBuf_ >> 63);
    bitBuf_ <<= 1;
    --bitCount_;
    return bit;
  }
  int DecodeChar();
  int DecodePosition();
  void Flush(int end);

  std::vector<uint16_t> freq_;  // T + 1, the last a sentinel
  std::vector<int16_t> prnt_;   // T + N_CHAR: parents of nodes, then the node of each leaf
  std::vector<int16_t> son_;    // T: first son (the second is son + 1); >= T marks a leaf
  std::vector<uint8_t> ring_;   // N
  std::vector<uint8_t> input_;  // kInputBlock: the block read last
  uint32_t inputAt_ = 0, inputEnd_ = 0;
  bool inputEnded_ = false;
  uint64_t bitBuf_ = 0;     // the next bits, the first one in the top bit
  int bitCount_ = 0;        // how many of them are valid
  uint64_t bitsLoaded_ = 0; // bits moved into bitBuf_ so far, the zeros past the input's end included
  int flushFrom_ = 0;       // ring position of the first byte not yet handed to write
  TLZHReadProc read_ = nullptr;
  void* readContext_ = nullptr;
  TLZHWriteProc write_ = nullptr;
  void* writeContext_ = nullptr;
  uint32_t size_ = 0;
  uint64_t bytesRead_ = 0;
  uint64_t bytesWritten_ = 0;
};

// Decodes one packed stream: Size bytes of output from the input pump.
void LZHUnpack(uint32_t size, TLZHWriteProc write, void* writeContext, TLZHReadProc read, void* readContext);
