/*
 * Tests scramble::Enc, Dec and TryDec. Enc XORs each byte with a repeating eight-byte key and
 * writes it as two upper-case hex digits. Dec reverses this and throws EConvertError on a non-hex
 * pair. TryDec returns false instead of throwing.
 */
#include <gtest/gtest.h>

#include <string>

#include "scramble/scramble.h"
#include "platform/rtl/sysutils.h"

namespace {

// Every byte value 0 to 255 once, in order, so NUL and bytes above 0x7F are covered too.
std::string AllBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(char(b));
  return s;
}

TEST(Scramble, KnownVectors) {
  // Worked out by hand from the key 3c a1 57 e2 0d 94 6b f8.
  struct Case { std::string plain; std::string scrambled; };
  const Case cases[] = {
      {"", ""},
      {"abc", "5DC334"},                     // 61^3c 62^a1 63^57
      {std::string("\x00\xFF", 2), "3C5E"},  // the key's first byte itself, then ff^a1
      {"\xD6\xD0\xCE\xC4", "EA719926"},      // GBK "中文"
      {"ABCDEFGHI", "7DE314A648D22CB075"},   // the ninth byte uses the first key byte again
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scramble::Enc(c.plain), c.scrambled);
    EXPECT_EQ(scramble::Dec(c.scrambled), c.plain);
  }
}

TEST(Scramble, EveryByteRoundTripsAndEncodesAsUpperHex) {
  const std::string all = AllBytes();
  const std::string enc = scramble::Enc(all);
  // Two hex digits per input byte: 256 bytes give 512 characters.
  ASSERT_EQ(enc.size(), 512u);
  for (char c : enc) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
  EXPECT_EQ(scramble::Dec(enc), all);
  std::string viaTry;
  ASSERT_TRUE(scramble::TryDec(enc, viaTry));
  EXPECT_EQ(viaTry, all);
  // Every byte value at every key position, so that no key byte is wrong.
  for (size_t shift = 0; shift < 8; ++shift) {
    // With shift filler bytes in front, plain byte b sits at key position (shift + b) mod 8. At
    // shift 3, byte 0 meets key position 3.
    std::string t = std::string(shift, 'x') + all;
    EXPECT_EQ(scramble::Dec(scramble::Enc(t)), t) << shift;
  }
}

TEST(Scramble, SameByteEightApartGivesSamePair) {
  const std::string same(20, 'q');
  const std::string q = scramble::Enc(same);
  ASSERT_EQ(q.size(), 40u);
  // The bound keeps both bytes inside the 20: i runs from 0 to 11, each paired with the byte eight
  // further on.
  for (size_t i = 0; i + 8 < same.size(); ++i) {
    EXPECT_EQ(q.substr(2 * i, 2), q.substr(2 * (i + 8), 2)) << i;
  }
  // Within one key period every position scrambles the byte differently.
  for (size_t i = 1; i < 8; ++i) {
    // Fails if two adjacent key bytes are equal, since the same plain byte would then encode
    // alike.
    EXPECT_NE(q.substr(2 * i, 2), q.substr(2 * (i - 1), 2)) << i;
  }
}

TEST(Scramble, DecAcceptsLowerCaseAndIgnoresTrailingDigit) {
  const std::string plain = "Hello, \xD6\xD0\xCE\xC4!";
  const std::string enc = scramble::Enc(plain);
  std::string lower = enc;
  for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  struct Case { std::string input; };
  // A trailing odd character is dropped, whether it is a hex digit or not.
  const Case cases[] = {{enc}, {lower}, {enc + "7"}, {lower + "Z"}};
  for (const auto& c : cases) {
    EXPECT_EQ(scramble::Dec(c.input), plain) << c.input;
    // Pre-filled so a success shows that TryDec overwrites its output.
    std::string got = "junk";
    EXPECT_TRUE(scramble::TryDec(c.input, got)) << c.input;
    EXPECT_EQ(got, plain) << c.input;
  }
  // A lone digit leaves no whole pair, so the result is empty.
  EXPECT_EQ(scramble::Dec("7"), "");
}

TEST(Scramble, NonHexPairRaisesConversionErrorNamingThePair) {
  struct Case { std::string input; std::string message; };
  const Case cases[] = {
      {"5DXY34", "'$XY' is not a valid integer value"},
      {"G0", "'$G0' is not a valid integer value"},
      {"5D 3", "'$ 3' is not a valid integer value"},
      {"5DC3-1", "'$-1' is not a valid integer value"},
      {"0x", "'$0x' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    try {
      scramble::Dec(c.input);
      ADD_FAILURE() << "no error for " << c.input;
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    std::string got = "junk";
    EXPECT_FALSE(scramble::TryDec(c.input, got)) << c.input;
    // On failure the output is cleared, not left as it was.
    EXPECT_EQ(got, "") << c.input;
  }
}

}  // namespace
