#include "skin/LZH.h"

#include <algorithm>
#include <array>
#include <new>

using namespace lzh;

namespace {

// Code lengths of the high 6 bits of a match position: one value takes 3
// bits, three take 4, eight take 5, twelve take 6, twenty-four take 7 and
// sixteen take 8. The codes are handed out in value order, shortest first.
struct PositionTables {
  std::array<uint8_t, 64> length{};
  std::array<uint8_t, 64> code{};     // left-aligned in 8 bits
  std::array<uint8_t, 256> high{};    // d_code: the high 6 bits behind a byte of input
  std::array<uint8_t, 256> bits{};    // d_len: the code length behind it

  PositionTables() {
    struct Run { int count, len; };
    const Run runs[] = {{1, 3}, {3, 4}, {8, 5}, {12, 6}, {24, 7}, {16, 8}};
    int value = 0;
    unsigned next = 0;  // the next code, in the current length
    int prevLen = runs[0].len;
    for (const Run& run : runs) {
      next <<= (run.len - prevLen);
      prevLen = run.len;
      for (int i = 0; i < run.count; ++i, ++value, ++next) {
        length[size_t(value)] = uint8_t(run.len);
        code[size_t(value)] = uint8_t(next << (8 - run.len));
        unsigned first = next << (8 - run.len);
        unsigned span = 1u << (8 - run.len);
        for (unsigned b = first; b < first + span; ++b) {
          high[b] = uint8_t(value);
          bits[b] = uint8_t(run.len);
        }
      }
    }
  }
};

const PositionTables& Tables() {
  static const PositionTables tables;
  return tables;
}

}  // namespace

int lzh::PositionCodeLength(int high6) { return Tables().length[size_t(high6 & 63)]; }
int lzh::PositionCode(int high6) { return Tables().code[size_t(high6 & 63)]; }

TLZH::TLZH() {
  try {
    freq_.assign(T + 1, 0);
    prnt_.assign(T + N_CHAR, 0);
    son_.assign(T, 0);
    ring_.assign(N, 0);
    input_.assign(kInputBlock, 0);
  } catch (const std::bad_alloc&) {
    throw ElzhException("LZH : Cannot get memory for dictionary tables");
  }
}

void TLZH::StartHuff() {
  for (int i = 0; i < N_CHAR; ++i) {
    freq_[i] = 1;
    son_[i] = int16_t(i + T);
    prnt_[i + T] = int16_t(i);
  }
  // Inner nodes pair up the nodes below them in order.
  for (int i = 0, j = N_CHAR; j <= R; i += 2, ++j) {
    freq_[j] = uint16_t(freq_[i] + freq_[i + 1]);
    son_[j] = int16_t(i);
    prnt_[i] = prnt_[i + 1] = int16_t(j);
  }
  freq_[T] = 0xFFFF;
  prnt_[R] = 0;
}

// Halves the leaf frequencies (rounding up) and builds the inner nodes again,
// each inserted after the nodes whose frequency does not exceed its own.
void TLZH::Reconstruct() {
  int j = 0;
  for (int i = 0; i < T; ++i) {
    if (son_[i] >= T) {
      freq_[j] = uint16_t((freq_[i] + 1) / 2);
      son_[j] = son_[i];
      ++j;
    }
  }
  for (int i = 0, n = N_CHAR; n < T; i += 2, ++n) {
    uint16_t f = uint16_t(freq_[i] + freq_[i + 1]);
    int k = n - 1;
    while (f < freq_[k]) --k;
    ++k;
    for (int m = n; m > k; --m) {
      freq_[m] = freq_[m - 1];
      son_[m] = son_[m - 1];
    }
    freq_[k] = f;
    son_[k] = int16_t(i);
  }
  for (int i = 0; i < T; ++i) {
    int k = son_[i];
    if (k >= T) {
      prnt_[k] = int16_t(i);
    } else {
      prnt_[k] = prnt_[k + 1] = int16_t(i);
    }
  }
}

// Counts one more of symbol c: the frequencies along its path grow by one;
// a node that would outgrow the nodes after it swaps places with the last
// of them first.
void TLZH::Update(int c) {
  if (freq_[R] >= MAX_FREQ) Reconstruct();
  int node = prnt_[c + T];
  do {
    unsigned k = ++freq_[node];
    if (k > freq_[node + 1]) {
      int l = node + 1;
      while (k > freq_[l + 1]) ++l;
      freq_[node] = freq_[l];
      freq_[l] = uint16_t(k);

      int i = son_[node];
      prnt_[i] = int16_t(l);
      if (i < T) prnt_[i + 1] = int16_t(l);
      int j = son_[l];
      son_[l] = int16_t(i);
      prnt_[j] = int16_t(node);
      if (j < T) prnt_[j + 1] = int16_t(node);
      son_[node] = int16_t(j);
      node = l;
    }
    node = prnt_[node];
  } while (node != 0);
}

bool TLZH::ModelIsConsistent() const {
  for (int i = 0; i < R; ++i)
    if (freq_[i] > freq_[i + 1]) return false;
  for (int i = 0; i < T; ++i) {
    int s = son_[i];
    if (s >= T) {
      if (s >= T + N_CHAR || prnt_[s] != i) return false;
    } else {
      if (s < 0 || s + 1 >= T || prnt_[s] != i || prnt_[s + 1] != i) return false;
      if (freq_[i] != uint16_t(freq_[s] + freq_[s + 1])) return false;
    }
  }
  return prnt_[R] == 0 && freq_[T] == 0xFFFF;
}

// Tops the bit buffer up to at least 57 bits from the input block, reading
// the next block when it is used up; past the input's end the bits are zero.
void TLZH::FillBits() {
  while (bitCount_ <= 56) {
    if (inputAt_ == inputEnd_ && !inputEnded_) {
      uint32_t actual = 0;
      read_(readContext_, input_.data(), kInputBlock, actual);
      inputAt_ = 0;
      inputEnd_ = std::min(actual, kInputBlock);
      bytesRead_ += inputEnd_;
      inputEnded_ = inputEnd_ == 0;
    }
    uint64_t b = inputAt_ < inputEnd_ ? input_[inputAt_++] : 0;
    bitBuf_ |= b << (56 - bitCount_);
    bitCount_ += 8;
    bitsLoaded_ += 8;
  }
}

int TLZH::DecodeChar() {
  int c = son_[R];
  while (c < T) c = son_[size_t(c + GetBit())];
  c -= T;
  Update(c);
  return c;
}

int TLZH::DecodePosition() {
  // Eight bits give the high part and its code length; the low six bits
  // follow the code.
  if (bitCount_ < 14) FillBits();
  const PositionTables& t = Tables();
  unsigned i = unsigned(bitBuf_ >> 56);
  int length = t.bits[i];
  unsigned low = unsigned(bitBuf_ >> (64 - length - 6)) & 0x3F;
  bitBuf_ <<= length + 6;
  bitCount_ -= length + 6;
  return (t.high[i] << 6) | int(low);
}

// Hands the ring's bytes from flushFrom_ up to end to write, no more than
// the announced size in all: a damaged stream may run a match past it.
void TLZH::Flush(int end) {
  uint64_t n = std::min<uint64_t>(uint64_t(end - flushFrom_), size_ - bytesWritten_);
  if (n > 0) {
    uint32_t actual = 0;
    write_(writeContext_, ring_.data() + flushFrom_, uint32_t(n), actual);
    bytesWritten_ += n;
  }
  flushFrom_ = end & (N - 1);
}

void TLZH::Unpack(uint32_t size, TLZHWriteProc write, void* writeContext, TLZHReadProc read, void* readContext) {
  write_ = write;
  writeContext_ = writeContext;
  read_ = read;
  readContext_ = readContext;
  size_ = size;
  bitBuf_ = 0;
  bitCount_ = 0;
  bitsLoaded_ = 0;
  inputAt_ = inputEnd_ = 0;
  inputEnded_ = false;
  bytesRead_ = bytesWritten_ = 0;
  if (size == 0) return;

  StartHuff();
  for (int i = 0; i < N - F; ++i) ring_[size_t(i)] = ' ';
  for (int i = N - F; i < N; ++i) ring_[size_t(i)] = 0;
  int r = N - F;
  flushFrom_ = r;
  uint8_t* ring = ring_.data();
  uint64_t count = 0;
  while (count < size) {
    if (bitCount_ < 32) FillBits();
    int c = DecodeChar();
    if (StopAtInputEnd && InputExhausted()) break;
    if (c < 256) {
      ring[r] = uint8_t(c);
      r = (r + 1) & (N - 1);
      if (r == 0) Flush(N);
      ++count;
    } else {
      int position = DecodePosition();
      if (StopAtInputEnd && InputExhausted()) break;
      int from = (r - position - 1) & (N - 1);
      int len = c - 255 + THRESHOLD;
      for (int k = 0; k < len; ++k) {
        ring[r] = ring[(from + k) & (N - 1)];
        r = (r + 1) & (N - 1);
        if (r == 0) Flush(N);
      }
      count += uint64_t(len);
    }
  }
  Flush(r);
}

void LZHUnpack(uint32_t size, TLZHWriteProc write, void* writeContext, TLZHReadProc read, void* readContext) {
  TLZH lzh;
  lzh.Unpack(size, write, writeContext, read, readContext);
}
