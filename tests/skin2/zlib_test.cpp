// Deflate/inflate streams and the whole-stream routines of the stored skins.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "skin2/skzlibcompress.h"

namespace {

// The fixed seed gives the same bytes on every run; such data barely compresses.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = char(rng() & 0xFF);
  return s;
}

// Repeats a short ini fragment and cuts it to exactly n bytes, giving input that compresses well.
std::string Repetitive(size_t n) {
  std::string s;
  while (s.size() < n) s += "[SKINCONTROLS]\r\ncount=3\r\n0=stdlabel:stdlabel\r\n";
  s.resize(n);
  return s;
}

// Compresses the whole string into a fresh memory stream and returns the bytes written.
std::string Compress(const std::string& plain) {
  TStringStream src(plain);
  TMemoryStream dst;
  CompressStream(&src, &dst);
  return dst.Bytes();
}

// DecompressStream takes the destination first and the source second, the reverse of
// CompressStream.
std::string Expand(const std::string& packed) {
  TStringStream src(packed);
  TMemoryStream dst;
  DecompressStream(&dst, &src);
  return dst.Bytes();
}

// zlib's own one-shot inflate, as an independent reader of what we write.
std::string ZlibUncompress(const std::string& packed, size_t size) {
  // The spare byte means output longer than expected shows up as an error or a longer string,
  // never as a cut-down match; uncompress writes the real length back into len.
  std::string out(size + 1, '\0');
  uLongf len = uLongf(out.size());
  int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
                      uLong(packed.size()));
  // The error code comes back as text, so the comparison with the plain bytes fails and shows the
  // code.
  if (rc != Z_OK) return "<zlib error " + std::to_string(rc) + ">";
  out.resize(len);
  return out;
}

// A named input for the round-trip cases; the name becomes the test's suffix.
struct Source {
  const char* name;
  std::string bytes;
};

class RoundTrip : public ::testing::TestWithParam<Source> {};

// Zlib's own reader and Expand must both get the source back, so the written format is checked
// independently of this code's reader.
TEST_P(RoundTrip, CompressThenExpandGivesTheSourceBack) {
  const std::string& plain = GetParam().bytes;
  std::string packed = Compress(plain);
  // A zlib stream at the maximum level: header 78 DA.
  ASSERT_GE(packed.size(), 2u);
  EXPECT_EQ(uint8_t(packed[0]), 0x78);
  EXPECT_EQ(uint8_t(packed[1]), 0xDA);
  EXPECT_EQ(ZlibUncompress(packed, plain.size()), plain);
  EXPECT_EQ(Expand(packed), plain);
}

// Inputs: empty, one byte, exactly 4096 random bytes, a random length that is not a multiple of
// 4096, and 300000 highly repetitive bytes.
INSTANTIATE_TEST_SUITE_P(Sources, RoundTrip,
                         ::testing::Values(Source{"empty", ""}, Source{"one", "x"},
                                           Source{"buffer", RandomBytes(4096, 1)},
                                           Source{"random", RandomBytes(70001, 2)},
                                           Source{"text", Repetitive(300000)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The source's position of 1234 is ignored: all of plain is compressed. The four bytes already in
// the destination are kept ahead of the output.
TEST(CompressStreamTest, StartsFromTheSourceStartWhateverItsPosition) {
  std::string plain = Repetitive(5000);
  TStringStream src(plain);
  src.SetPosition(1234);
  TMemoryStream dst;
  dst.WriteBuffer("HEAD", 4);  // output goes after what the destination holds
  CompressStream(&src, &dst);
  std::string packed = dst.Bytes();
  ASSERT_EQ(packed.substr(0, 4), "HEAD");
  EXPECT_EQ(ZlibUncompress(packed.substr(4), plain.size()), plain);
}

// Seek(0, soCurrent) reports the input taken so far, 6 bytes. Reading and any other seek raise
// ECompressionError with "Invalid stream operation".
TEST(CompressionStreamTest, InvalidOperationsAndInputTotal) {
  TMemoryStream dst;
  TCompressionStream z(TCompressionLevel::clDefault, &dst);
  z.Write("abcdef", 6);
  EXPECT_EQ(z.Seek(0, soCurrent), 6);
  char buf[4];
  try {
    z.Read(buf, 4);
    FAIL() << "read of a compression stream";
  } catch (const ECompressionError& e) {
    EXPECT_STREQ(e.what(), "Invalid stream operation");
  }
  EXPECT_THROW(z.Seek(1, soCurrent), ECompressionError);
  EXPECT_THROW(z.Seek(0, soBeginning), ECompressionError);
}

// The second header byte is expected to follow the level: clNone and clFastest share one value,
// while clDefault and clMax each differ.
TEST(CompressionStreamTest, LevelsAreZlibLevels) {
  std::string plain = Repetitive(20000);
  struct {
    TCompressionLevel level;
    uint8_t header2;
  } cases[] = {{TCompressionLevel::clNone, 0x01}, {TCompressionLevel::clFastest, 0x01}, {TCompressionLevel::clDefault, 0x9C}, {TCompressionLevel::clMax, 0xDA}};
  for (auto& c : cases) {
    TMemoryStream dst;
    {
      // The stream is destroyed before dst is read, and the checks expect a complete zlib stream
      // in dst by then.
      TCompressionStream z(c.level, &dst);
      z.Write(plain.data(), int64_t(plain.size()));
    }
    std::string packed = dst.Bytes();
    EXPECT_EQ(uint8_t(packed[1]), c.header2) << int(c.level);
    EXPECT_EQ(ZlibUncompress(packed, plain.size()), plain);
  }
}

TEST(CompressionStreamTest, ProgressIsReportedForEachFullBuffer) {
  std::string plain = RandomBytes(20000, 3);
  TMemoryStream dst;
  int calls = 0;
  {
    TCompressionStream z(TCompressionLevel::clMax, &dst);
    // Checks that the sender is this stream and counts each call.
    z.OnProgress = TNotifyEvent::Func([&](TObject* sender) {
      EXPECT_EQ(sender, &z);
      ++calls;
    });
    z.Write(plain.data(), int64_t(plain.size()));
  }
  EXPECT_GE(calls, 4);  // random data does not shrink: at least 4 full 4096-byte buffers
  EXPECT_EQ(ZlibUncompress(dst.Bytes(), plain.size()), plain);
}

class Damaged : public ::testing::Test {
 protected:
  // 30000 random bytes followed by 30000 repetitive ones, so the packed data has both stored-like
  // and well-compressed parts.
  std::string plain = RandomBytes(30000, 4) + Repetitive(30000);
  std::string packed = Compress(plain);
};

TEST_F(Damaged, TruncatedDataRaisesAndKeepsWhatWasExpanded) {
  // Cuts at 0, 1 and 2 bytes (no full header), halfway, and one byte short of the end. Each must
  // raise EDecompressionError, and whatever reached dst must be a prefix of the original.
  for (size_t keep : {size_t(0), size_t(1), size_t(2), packed.size() / 2, packed.size() - 1}) {
    TStringStream src(packed.substr(0, keep));
    TMemoryStream dst;
    EXPECT_THROW(DecompressStream(&dst, &src), EDecompressionError) << keep;
    EXPECT_EQ(dst.Bytes(), plain.substr(0, dst.Bytes().size())) << keep;
  }
}

TEST_F(Damaged, CorruptDataRaisesCompressionError) {
  // The flipped byte lands in the header, early data, or the trailing Adler-32 checksum; each must
  // raise with the message "compression error".
  for (size_t at : {size_t(0), size_t(1), size_t(100), packed.size() - 2}) {
    std::string bad = packed;
    bad[at] = char(bad[at] ^ 0x5A);
    TStringStream src(bad);
    TMemoryStream dst;
    try {
      DecompressStream(&dst, &src);
      ADD_FAILURE() << "no error for a flipped byte at " << at;
    } catch (const EDecompressionError& e) {
      EXPECT_STREQ(e.what(), "compression error") << at;
    }
  }
  // Input that is not a zlib stream at all must raise too.
  TStringStream notZlib(std::string("this is plain text, not a zlib stream"));
  TMemoryStream dst;
  EXPECT_THROW(DecompressStream(&dst, &notZlib), EDecompressionError);
}

// Unlike DecompressStream, Read on truncated input returns fewer bytes instead of raising. Those
// bytes are a correct prefix, and AtEnd stays false because the stream's end was never reached.
TEST_F(Damaged, ReadOfTruncatedDataReturnsFewerBytes) {
  TStringStream src(packed.substr(0, packed.size() / 2));
  TDecompressionStream z(&src);
  std::string out(plain.size(), '\0');
  int64_t n = z.Read(out.data(), int64_t(out.size()));
  EXPECT_LT(n, int64_t(plain.size()));
  EXPECT_EQ(out.substr(0, size_t(n)), plain.substr(0, size_t(n)));
  EXPECT_FALSE(z.AtEnd());
}

class Expanding : public ::testing::Test {
 protected:
  std::string plain = RandomBytes(25000, 5);
  std::string packed = Compress(plain);
  TStringStream src{packed};
  // Shrinks the string to the count Read returned, so a short read shows up as a shorter string.
  std::string ReadN(TDecompressionStream& z, size_t n) {
    std::string s(n, '\0');
    s.resize(size_t(z.Read(s.data(), int64_t(n))));
    return s;
  }
};

// Reads of 100 and 9000 return exactly that many bytes. Asking for 100000 returns the remaining
// 15900 (25000 - 9100); after that AtEnd is true and reads return nothing.
TEST_F(Expanding, FullReadReturnsTheCountAskedFor) {
  TDecompressionStream z(&src);
  EXPECT_EQ(ReadN(z, 100), plain.substr(0, 100));
  EXPECT_EQ(ReadN(z, 9000), plain.substr(100, 9000));
  EXPECT_EQ(ReadN(z, 100000), plain.substr(9100));
  EXPECT_TRUE(z.AtEnd());
  EXPECT_EQ(ReadN(z, 10), "");
}

// Seeking to zero from the beginning is allowed and returns 0; reading again yields the same 12000
// bytes.
TEST_F(Expanding, SeekToStartReadsTheSameBytesAgain) {
  TDecompressionStream z(&src);
  std::string first = ReadN(z, 12000);
  EXPECT_EQ(z.Seek(0, soBeginning), 0);
  EXPECT_EQ(ReadN(z, 12000), first);
}

// Seek returns the new position: 10000 forward, then 20000 from the beginning, then 50 bytes read
// make 20050.
TEST_F(Expanding, ForwardSeeksDiscardBytes) {
  TDecompressionStream z(&src);
  EXPECT_EQ(z.Seek(10000, soCurrent), 10000);
  EXPECT_EQ(ReadN(z, 50), plain.substr(10000, 50));
  // From the beginning, beyond what was produced: the difference is skipped.
  EXPECT_EQ(z.Seek(20000, soBeginning), 20000);
  EXPECT_EQ(ReadN(z, 50), plain.substr(20000, 50));
  EXPECT_EQ(z.Seek(0, soCurrent), 20050);
}

// After 500 bytes, a seek to 100 from the beginning, -1 from the current position, and any seek
// from the end all raise "Invalid stream operation". Writing raises too.
TEST_F(Expanding, BackwardAndEndSeeksAndWritesRaise) {
  TDecompressionStream z(&src);
  ReadN(z, 500);
  for (auto [off, org] : {std::pair{int64_t(100), soBeginning}, std::pair{int64_t(-1), soCurrent},
                          std::pair{int64_t(0), soEnd}}) {
    try {
      z.Seek(off, org);
      ADD_FAILURE() << "seek " << off << " from " << int(org);
    } catch (const EDecompressionError& e) {
      EXPECT_STREQ(e.what(), "Invalid stream operation");
    }
  }
  EXPECT_THROW(z.Write("x", 1), EDecompressionError);
}

// Asking for 20000 returns exactly the 10000 plain bytes, and the source is left right after the
// compressed data.
TEST(DecompressionStreamTest, StopsAtTheEndOfTheCompressedData) {
  std::string plain = Repetitive(10000);
  std::string packed = Compress(plain);
  TStringStream src(packed + "TRAILER");
  TDecompressionStream z(&src);
  std::string out(20000, '\0');
  int64_t n = z.Read(out.data(), 20000);
  ASSERT_EQ(n, int64_t(plain.size()));
  EXPECT_EQ(out.substr(0, size_t(n)), plain);
  // The bytes after the compressed data are still in the source.
  EXPECT_EQ(src.ReadString(7), "TRAILER");
}

// The stream starts at the source's position at construction, 6; it returns the 7 bytes of
// "payload". The zeroed buf leaves them null-terminated for EXPECT_STREQ.
TEST(DecompressionStreamTest, ReadsFromTheSourcesPositionAndFollowsIt) {
  std::string packed = Compress("payload");
  TStringStream src("PREFIX" + packed);
  src.SetPosition(6);
  TDecompressionStream z(&src);
  src.SetPosition(0);  // someone else moved the source: the stream goes back
  char buf[16] = {};
  EXPECT_EQ(z.Read(buf, 16), 7);
  EXPECT_STREQ(buf, "payload");
}

}  // namespace

namespace {

// A destination that keeps only the number of bytes written to it.
class CountingStream : public TStream {
 public:
  // Reads give nothing and every seek reports the byte total, so position and size both equal
  // written.
  int64_t Read(void*, int64_t) override { return 0; }
  int64_t Write(const void*, int64_t count) override {
    written += count;
    return count;
  }
  int64_t Seek(int64_t, TSeekOrigin) override { return written; }
  // Total bytes passed to Write.
  int64_t written = 0;
};

// Compressed zeros, written a block at a time.
std::string ZeroBomb(int64_t size) {
  TMemoryStream packed;
  {
    TCompressionStream z(TCompressionLevel::clMax, &packed);
    // Zeros are written in 64 KiB blocks, so memory stays small even for sizes past the
    // decompression limit. The last block is cut to what remains.
    const std::string zeros(64 * 1024, '\0');
    for (int64_t left = size; left > 0; left -= int64_t(zeros.size()))
      z.Write(zeros.data(), std::min<int64_t>(left, int64_t(zeros.size())));
    // Ends the zlib stream before z is destroyed, so packed holds a complete stream.
    z.Finish();
  }
  return packed.Bytes();
}

}  // namespace

// Output stops at min(plain, limit) bytes, and only a plain size above the limit raises. 4096
// under a 4096 limit passes; 4097 raises after writing 4096; 0 under a limit of 0 passes.
TEST(DecompressStreamTest, ExpandsNoMoreThanItsLimit) {
  struct Case {
    int64_t plain, limit;
    bool refused;
  };
  const Case cases[] = {{0, 0, false},         {1, 0, true},          {4096, 4096, false}, {4097, 4096, true},
                        {1 << 20, 100000, true}, {100000, 100000, false}, {8191, 8192, false}};
  for (const Case& c : cases) {
    TStringStream src(ZeroBomb(c.plain));
    CountingStream dst;
    if (c.refused) EXPECT_THROW(DecompressStream(&dst, &src, c.limit), EDecompressionError) << c.plain << " " << c.limit;
    else EXPECT_NO_THROW(DecompressStream(&dst, &src, c.limit)) << c.plain << " " << c.limit;
    EXPECT_EQ(dst.written, std::min(c.plain, c.limit)) << c.plain << " " << c.limit;
  }
  // Without a limit of the caller's: a kilobyte or so that would expand past
  // the default limit stops there.
  const std::string bomb = ZeroBomb(kDecompressLimit + 4096);
  // The packed data stays under 1 MiB even though it expands past kDecompressLimit.
  EXPECT_LT(bomb.size(), size_t(1) << 20);
  TStringStream src(bomb);
  CountingStream dst;
  EXPECT_THROW(DecompressStream(&dst, &src), EDecompressionError);
  // Exactly kDecompressLimit bytes are written before the error.
  EXPECT_EQ(dst.written, kDecompressLimit);
}
