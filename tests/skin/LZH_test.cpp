// The decoder of packed skin streams against streams of known bits and of
// the test encoder, and against damaged and hostile input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "skin/LZH.h"
#include "skinpack/SkinPack.h"

namespace {

struct Input {
  const std::string* data;
  size_t at = 0;
};

void ReadInput(void* context, void* buffer, uint32_t count, uint32_t& actual) {
  auto* in = static_cast<Input*>(context);
  size_t n = std::min<size_t>(count, in->data->size() - in->at);
  std::copy_n(in->data->data() + in->at, n, static_cast<char*>(buffer));
  in->at += n;
  actual = uint32_t(n);
}

void WriteOutput(void* context, const void* buffer, uint32_t count, uint32_t& actual) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(buffer), count);
  actual = count;
}

struct Decoded {
  std::string out;
  bool exhausted = false;
  bool consistent = false;
  uint64_t written = 0;
};

Decoded Decode(const std::string& stream, uint32_t size) {
  TLZH lzh;
  Decoded d;
  Input in{&stream};
  lzh.Unpack(size, WriteOutput, &d.out, ReadInput, &in);
  d.exhausted = lzh.InputExhausted();
  d.consistent = lzh.ModelIsConsistent();
  d.written = lzh.BytesWritten();
  return d;
}

std::string Noise(size_t n, unsigned seed, int alphabet) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng() % unsigned(alphabet));
  return s;
}

// Text with many repeats near and far, the way ini texts and bitmaps repeat.
std::string SkinLikeText(size_t n) {
  std::string s;
  std::mt19937 rng(7);
  const std::string words[] = {"[Buttons]\r\n", "LeftWidth=3\r\n", "TopHeight=", "Bitmap=button.bmp\r\n",
                               "Frame=5\r\n", std::string("\xFF\x00\xFF\xFF\x00\xFF", 6), "Trans=1\r\n",
                               "0x1F\r\n"};
  while (s.size() < n) s += words[rng() % 8];
  s.resize(n);
  return s;
}

}  // namespace

TEST(LzhPositionCode, CodesAreTheStandardPrefixCodes) {
  // value: code left-aligned in 8 bits, code length
  const int cases[][3] = {{0, 0x00, 3}, {1, 0x20, 4}, {3, 0x40, 4},  {4, 0x50, 5},  {11, 0x88, 5},
                          {12, 0x90, 6}, {23, 0xBC, 6}, {24, 0xC0, 7}, {47, 0xEE, 7}, {48, 0xF0, 8}, {63, 0xFF, 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(lzh::PositionCode(c[0]), c[1]) << c[0];
    EXPECT_EQ(lzh::PositionCodeLength(c[0]), c[2]) << c[0];
  }
}

TEST(LzhDecoder, FirstLiteralFollowsTheInitialTree) {
  // 'A' is leaf 65 of the starting tree: 1 1 1 0 0 1 1 0 1, then padding.
  Decoded d = Decode(std::string("\xE6\x80", 2), 1);
  EXPECT_EQ(d.out, "A");
  EXPECT_FALSE(d.exhausted);
}

TEST(LzhDecoder, RoundTrips) {
  struct Case {
    const char* what;
    std::string data;
    skinpack::EncodeOptions options;
  };
  std::string allBytes;
  for (int i = 0; i < 256; ++i) allBytes += char(i);
  const Case cases[] = {
      {"one byte", "x", {}},
      {"every byte value", allBytes + allBytes, {}},
      {"a run that copies itself", std::string(1000, 'a'), {}},
      {"blanks matched against the starting ring", std::string(70, ' ') + "abc" + std::string(61, ' '), {}},
      {"longer than the ring", SkinLikeText(12000), {}},
      {"literals past the tree rebuild", Noise(40000, 3, 256), {false}},
      {"matches past the tree rebuild", SkinLikeText(70000), {}},
      {"small alphabet", Noise(9000, 5, 3), {}},
  };
  for (const Case& c : cases) {
    std::string stream = skinpack::LzhufEncode(c.data, c.options);
    Decoded d = Decode(stream, uint32_t(c.data.size()));
    EXPECT_TRUE(d.out == c.data) << c.what;
    EXPECT_FALSE(d.exhausted) << c.what;
    EXPECT_TRUE(d.consistent) << c.what;
  }
}

TEST(LzhDecoder, NothingIsReadForAnEmptyResult) {
  Decoded d = Decode("", 0);
  EXPECT_EQ(d.out, "");
  EXPECT_FALSE(d.exhausted);
}

TEST(LzhDecoder, TruncatedStreamIsNoticedAndStillGivesTheSize) {
  std::string data = SkinLikeText(3000);
  std::string stream = skinpack::LzhufEncode(data);
  for (size_t cut : {size_t(1), size_t(10), stream.size() / 2, stream.size()}) {
    Decoded d = Decode(stream.substr(0, stream.size() - cut), uint32_t(data.size()));
    EXPECT_TRUE(d.exhausted) << cut;
    EXPECT_EQ(d.out.size(), data.size()) << cut;
  }
}

TEST(LzhDecoder, MatchRunningPastTheSizeStopsAtTheSize) {
  // The stream holds 12 bytes, mostly one long match; the caller asks for 5.
  std::string stream = skinpack::LzhufEncode("abcabcabcabc");
  Decoded d = Decode(stream, 5);
  EXPECT_EQ(d.out, "abcab");
  EXPECT_EQ(d.written, 5u);
}

TEST(LzhDecoder, GarbageDecodesToExactlyTheSizeWithTheTreeIntact) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::string junk = Noise(300 * seed, seed, 256);
    Decoded d = Decode(junk, 50000);
    EXPECT_EQ(d.out.size(), 50000u) << seed;
    EXPECT_TRUE(d.consistent) << seed;
  }
}

TEST(LzhDecoder, FlippedBitDecodesWithoutHarm) {
  std::string data = SkinLikeText(5000);
  std::string stream = skinpack::LzhufEncode(data);
  stream[stream.size() / 3] = char(stream[stream.size() / 3] ^ 0x10);
  Decoded d = Decode(stream, uint32_t(data.size()));
  EXPECT_EQ(d.out.size(), data.size());
  EXPECT_NE(d.out, data);
}

TEST(LzhDecoder, FreeFunctionDecodesOneStream) {
  std::string data = SkinLikeText(2000);
  std::string stream = skinpack::LzhufEncode(data);
  std::string out;
  Input in{&stream};
  LZHUnpack(uint32_t(data.size()), WriteOutput, &out, ReadInput, &in);
  EXPECT_TRUE(out == data);
}

// A reader that refuses a stream ending early stops decoding at the input's
// end: a stream claiming 48 times its length gives no more than its own
// bits make, not the claimed size.
TEST(LzhDecoder, StoppingAtTheInputEndBoundsTheOutputByTheInput) {
  std::string data = SkinLikeText(20000);
  std::string stream = skinpack::LzhufEncode(data);
  for (size_t cut = 1; cut < 40; ++cut) {
    std::string part = stream.substr(0, stream.size() * cut / 40);
    TLZH lzh;
    lzh.StopAtInputEnd = true;
    std::string out;
    Input in{&part};
    const uint32_t claimed = uint32_t(part.size() * 48);
    lzh.Unpack(claimed, WriteOutput, &out, ReadInput, &in);
    EXPECT_TRUE(lzh.InputExhausted()) << cut;
    EXPECT_LT(out.size(), data.size()) << "only what part of the stream holds: " << cut;
    EXPECT_TRUE(out == data.substr(0, out.size())) << "and that is the data's beginning: " << cut;
  }
  // A whole stream still decodes whole with the stop on.
  TLZH whole;
  whole.StopAtInputEnd = true;
  std::string all;
  Input full{&stream};
  whole.Unpack(uint32_t(data.size()), WriteOutput, &all, ReadInput, &full);
  EXPECT_FALSE(whole.InputExhausted());
  EXPECT_EQ(all, data);
}

namespace {

// Input handed over at most `piece` bytes per call, however much is asked.
struct PiecewiseInput {
  const std::string* data;
  size_t piece;
  size_t at = 0;
};

void ReadPieces(void* context, void* buffer, uint32_t count, uint32_t& actual) {
  auto* in = static_cast<PiecewiseInput*>(context);
  size_t n = std::min({size_t(count), in->piece, in->data->size() - in->at});
  std::copy_n(in->data->data() + in->at, n, static_cast<char*>(buffer));
  in->at += n;
  actual = uint32_t(n);
}

}  // namespace

// The decoder asks for input in blocks; a source that delivers less than it
// asks for, down to a byte at a time, gives the same output.
TEST(LzhDecoder, InputInPiecesOfAnySizeDecodesTheSame) {
  const std::string text = SkinLikeText(150000);
  const std::string noise = Noise(30000, 9, 256);
  const std::string textStream = skinpack::LzhufEncode(text);
  const std::string noiseStream = skinpack::LzhufEncode(noise, {false});
  for (size_t piece : {size_t(1), size_t(3), size_t(4095), size_t(4096), size_t(4097), size_t(1) << 20}) {
    for (const auto& [data, stream] : {std::pair{&text, &textStream}, std::pair{&noise, &noiseStream}}) {
      TLZH lzh;
      lzh.StopAtInputEnd = true;
      std::string out;
      PiecewiseInput in{stream, piece};
      lzh.Unpack(uint32_t(data->size()), WriteOutput, &out, ReadPieces, &in);
      EXPECT_TRUE(out == *data) << "pieces of " << piece << ", stream of " << stream->size();
      EXPECT_FALSE(lzh.InputExhausted()) << piece;
      EXPECT_EQ(lzh.BytesRead(), stream->size()) << piece;
    }
  }
}

// The output leaves the decoder's ring a ring's length at a time: the first
// hand-over comes after 60 bytes (the ring starts 60 bytes before its end),
// the next ones every 4096 bytes. Sizes on either side of those points, cut
// from a longer stream so that the last match runs past the size, give
// exactly the data's beginning.
TEST(LzhDecoder, OutputAroundTheRingsTurnsIsExactlyTheData) {
  const std::string data = SkinLikeText(20000);
  const std::string stream = skinpack::LzhufEncode(data);
  for (uint32_t size : {1u, 59u, 60u, 61u, 4155u, 4156u, 4157u, 8252u, 8253u, 12349u, 20000u}) {
    Decoded d = Decode(stream, size);
    EXPECT_EQ(d.out.size(), size_t(size));
    EXPECT_TRUE(d.out == data.substr(0, size)) << size;
    EXPECT_EQ(d.written, uint64_t(size)) << size;
  }
}

// A stream cut at or near the end of an input block is noticed as cut, and
// with the stop on what comes out is the data's beginning.
TEST(LzhDecoder, StreamCutAtABlockEdgeIsNoticed) {
  const std::string data = Noise(20000, 4, 256);
  const std::string stream = skinpack::LzhufEncode(data, {false});
  for (size_t keep : {size_t(4095), size_t(4096), size_t(4097), size_t(8192), stream.size() - 1}) {
    const std::string part = stream.substr(0, keep);
    TLZH lzh;
    lzh.StopAtInputEnd = true;
    std::string out;
    Input in{&part};
    lzh.Unpack(uint32_t(data.size()), WriteOutput, &out, ReadInput, &in);
    EXPECT_TRUE(lzh.InputExhausted()) << keep;
    EXPECT_LT(out.size(), data.size()) << keep;
    EXPECT_GT(out.size(), keep * 8 / 10) << "literals of about nine bits each: " << keep;
    EXPECT_TRUE(out == data.substr(0, out.size())) << keep;
  }
}
