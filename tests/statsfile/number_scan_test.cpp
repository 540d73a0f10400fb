// ScanCommonNumber against the general path of the reader (the token gathered
// as ReadElement gathers it, ConvertNumberToken, ExtendedToReal6): a million
// seeded random tokens, most of the common form and the rest just outside it,
// each followed by a random byte and cut at a random end of the block.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

#include "pooling/float_env.h"
#include "statsfile/number_scan.h"
#include "statsfile/number_syntax.h"
#include "test_support.h"

namespace {

// The quick routines load and store bytes in little-endian order; elsewhere
// the programs never call them.
constexpr bool LittleEndian = std::endian::native == std::endian::little;

// The scan and the store, as the reader makes them.
size_t ScanAndStore(const uint8_t* bytes, const uint8_t* end, Real6& stored) {
  ScannedNumber number;
  const size_t taken = ScanCommonNumber(bytes, end, number);
  if (taken != 0) StoreScannedNumber(number, stored);
  return taken;
}

std::string RandomToken(std::mt19937_64& random) {
  std::string token;
  const unsigned sign = unsigned(random() % 4);
  if (sign == 1) token += '-';
  if (sign == 2) token += '+';
  const int digits = int(random() % 23);  // up to 22: across the 19-digit bound
  const int point = int(random() % uint64_t(digits + 2)) - 1;  // -1: no point
  for (int k = 0; k < digits; ++k) {
    if (k == point) token += '.';
    token += random() % 3 == 0 ? '0' : char('0' + random() % 10);
  }
  if (point == digits) token += '.';
  switch (random() % 40) {  // now and then a form the scan leaves alone
    case 0: token += "E" + std::to_string(int(random() % 60) - 30); break;
    case 1: token += ','; break;
    case 2: token.insert(0, "+"); break;
    case 3: token += '.'; break;
    default: break;
  }
  return token;
}

TEST(NumberScanTest, AMillionTokensGiveTheValueOfTheGeneralPathOrAreLeftToIt) {
  if (!LittleEndian) GTEST_SKIP() << "a big-endian processor runs the plain routines alone";
  InitFloatEnvironment();
  std::mt19937_64 random(4242);
  // The bytes that may follow a token: separators, CR, Ctrl-Z, number bytes.
  const uint8_t after[] = {' ', '\t', '\r', '\n', 26, 0, 1, 32, 'x', '5', '.', 'e', 0x80, 0xFF};
  int scanned = 0;
  for (int round = 0; round < 1000000; ++round) {
    const std::string token = RandomToken(random);
    // What lies past the data: random digits and other bytes, as a block
    // holds them beyond its data.
    uint8_t block[80];
    for (uint8_t& byte : block) byte = random() % 2 ? uint8_t('0' + random() % 10) : uint8_t(random());
    memcpy(block, token.data(), token.size());
    block[token.size()] = after[random() % sizeof after];
    // Most often the ending byte is in the block; sometimes the block ends
    // at the token or inside it.
    size_t available = token.size() + 1;
    if (random() % 8 == 0) available = size_t(random() % (token.size() + 1));
    const uint8_t cut = block[available];
    block[available] = 0;  // as the input block ends its data

    Real6 quick{};
    const size_t taken = ScanAndStore(block, block + available, quick);
    block[available] = cut;
    if (taken == 0) continue;
    ++scanned;
    // The general path: the token is the run of number bytes (at most 64).
    size_t length = 0;
    while (length < available && length < MaxTokenLength && block[length] > 32) ++length;
    ASSERT_LT(length, available) << token << ": scanned without its ending byte";
    ASSERT_EQ(taken, length) << token;
    Extended value;
    ASSERT_TRUE(ConvertNumberToken(block, length, &value)) << token;
    ASSERT_EQ(HexOf(quick), HexOf(Narrowed(value))) << token;
  }
  CheckFloatFaults();
  EXPECT_GT(scanned, 300000);
  EXPECT_LT(scanned, 900000);
}

TEST(NumberScanTest, LeavesEveryOtherFormToTheGeneralPath) {
  if (!LittleEndian) GTEST_SKIP() << "a big-endian processor runs the plain routines alone";
  const char* const tokens[] = {
      "1E5 ", "1e-3 ", "1,5 ", "12abc ", "--1 ", "+-1 ", "1.2.3 ", ". ", "+. ", "- ",
      "12345678901234567890 ",  // 20 digits
      "1234567890.1234567890 ", "5", "-0.25",  // no ending byte within the block
  };
  uint8_t block[48] = {};  // the data, its 0 and room to load past it
  for (const char* token : tokens) {
    Real6 quick{};
    memset(block, 0, sizeof block);
    memcpy(block, token, strlen(token));
    EXPECT_EQ(ScanAndStore(block, block + strlen(token), quick), 0u) << token;
  }
  Real6 quick{};
  const char* nineteen = "-1234567890.123456789\r";
  memset(block, 0, sizeof block);
  memcpy(block, nineteen, strlen(nineteen));
  EXPECT_EQ(ScanAndStore(block, block + strlen(nineteen), quick), 21u);
  Extended general;
  ASSERT_TRUE(ConvertNumberToken(block, 21, &general));
  EXPECT_EQ(HexOf(quick), HexOf(Narrowed(general)));
}

}  // namespace
