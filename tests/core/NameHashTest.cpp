/*
 * Checks the three CRC-32 name hash functions against fixed values and against a slow bit-by-bit
 * version. CalcCrc32 reads up to the terminator, CalcCrc32N stops at the terminator or at a limit,
 * and CalcCrc32Buffer takes exactly the bytes it is given. Names hashed by any of the three must
 * agree, so a change to one has to keep the others in step.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/NameHash.h"

namespace {

TEST(NameHash, CheckValues) {
  const struct {
    const char* pszName;
    NameHash nHash;
  } aCases[] = {
      {"123456789", 0xFC891918u}, {"Init", 0x41433DB9u}, {"ExitApp", 0x10DDA58Fu},
      {"a", 0x19939B6Bu},         {"A", 0x81B02D8Bu},    {"", 0u},
  };
  for (const auto& c : aCases) {
    EXPECT_EQ(CalcCrc32(c.pszName), c.nHash) << c.pszName;
    // The limit of 64 is longer than every name, so the terminator ends the hash.
    EXPECT_EQ(CalcCrc32N(c.pszName, 64), c.nHash) << c.pszName;
    EXPECT_EQ(CalcCrc32Buffer(c.pszName, static_cast<uint32_t>(std::strlen(c.pszName))), c.nHash) << c.pszName;
  }
  EXPECT_EQ(CalcCrc32(nullptr), 0u);
  EXPECT_EQ(CalcCrc32N(nullptr, 8), 0u);
}

TEST(NameHash, BoundedLengthHashesOnlyThePrefix) {
  EXPECT_EQ(CalcCrc32N("Init", 0), 0u);
  EXPECT_EQ(CalcCrc32N("Init", 4), CalcCrc32("Init"));
  // The limit cuts the text to 123456789, whose hash is in the table above.
  EXPECT_EQ(CalcCrc32N("123456789xyz", 9), 0xFC891918u);
  EXPECT_EQ(CalcCrc32N("ExitAppendix", 7), 0x10DDA58Fu);
}

TEST(NameHash, BytesAreUnsignedAndBufferHashesIncludeNuls) {
  // A byte above 0x7F shows whether char is widened with its sign, which would spoil the result.
  const char szFF[] = {static_cast<char>(0xFF), 0};
  const unsigned char uFF = 0xFF;
  EXPECT_EQ(CalcCrc32(szFF), CalcCrc32Buffer(&uFF, 1));
  EXPECT_NE(CalcCrc32(szFF), CalcCrc32("\x7F"));
  // The length of 2 takes in the terminator, so the hash differs from that of the name a.
  EXPECT_EQ(CalcCrc32Buffer("a", 2), 0x4CB40034u);
  const char zero = 0;
  EXPECT_EQ(CalcCrc32Buffer(&zero, 1), 0xB1F7404Bu);
  EXPECT_EQ(CalcCrc32Buffer(nullptr, 5), 0u);
  EXPECT_EQ(CalcCrc32Buffer("abc", 0), 0u);
}

// The definition: one bit at a time, most significant first.
uint32_t BitwiseCrc(const uint8_t* p, size_t n) {
  // Starting from all ones and inverting at the end makes empty input hash to 0.
  uint32_t c = 0xFFFFFFFFu;
  for (size_t k = 0; k < n; ++k) {
    c ^= static_cast<uint32_t>(p[k]) << 24;
    // When the top bit is set, it is shifted out and the polynomial is mixed in.
    for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
  }
  return ~c;
}

// Every length up to 80 bytes at every start within a word, bytes of all values but NUL, so each
// way through eight-, four- and one-byte steps meets the bitwise definition.
TEST(NameHash, MatchesTheBitwiseDefinitionAtEveryLengthAndAlignment) {
  uint8_t ab[96];
  uint32_t x = 12345;
  for (uint8_t& b : ab) {
    x = x * 214013u + 2531011u;
    // The remainder is 0 to 254, so adding 1 keeps NUL out and the text versions see the full
    // length.
    b = static_cast<uint8_t>(1 + (x >> 16) % 255);
  }
  char sz[97];
  for (size_t nStart = 0; nStart < 8; ++nStart) {
    for (size_t n = 1; n <= 80; ++n) {
      const uint8_t* p = ab + nStart;
      const uint32_t nExpected = BitwiseCrc(p, n);
      EXPECT_EQ(CalcCrc32Buffer(p, static_cast<uint32_t>(n)), nExpected) << n;
      std::memcpy(sz + nStart, p, n);
      // Ends the text right after the n bytes, over what an earlier round left there.
      sz[nStart + n] = 0;
      EXPECT_EQ(CalcCrc32(sz + nStart), nExpected) << n;
      EXPECT_EQ(CalcCrc32N(sz + nStart, static_cast<uint32_t>(n)), nExpected) << n;
      EXPECT_EQ(CalcCrc32N(sz + nStart, 200), nExpected) << n;
      if (n > 1) {
        // Here the limit, not the terminator, ends the hash.
        EXPECT_EQ(CalcCrc32N(sz + nStart, static_cast<uint32_t>(n - 1)), BitwiseCrc(p, n - 1)) << n;
      }
    }
  }
}

// Long buffers take another path: every length up to 300 bytes at every start within a
// 16-byte block, and a full packet's 1972 bytes, against the definition.
TEST(NameHash, LongBuffersMatchTheBitwiseDefinition) {
  std::vector<uint8_t> v(2000);
  uint32_t x = 777;
  for (uint8_t& b : v) {
    x = x * 214013u + 2531011u;
    // NUL is allowed here, because only the buffer version is tested.
    b = static_cast<uint8_t>(x >> 16);
  }
  for (size_t nStart = 0; nStart < 16; ++nStart)
    for (size_t n = 1; n <= 300; ++n)
      ASSERT_EQ(CalcCrc32Buffer(v.data() + nStart, static_cast<uint32_t>(n)), BitwiseCrc(v.data() + nStart, n))
          << n << " from " << nStart;
  EXPECT_EQ(CalcCrc32Buffer(v.data(), 1972), BitwiseCrc(v.data(), 1972));
  // Uniform data, all bits clear or all set, over a length that is a multiple of 16.
  const std::vector<uint8_t> zeros(1024, 0), ones(1024, 0xFF);
  EXPECT_EQ(CalcCrc32Buffer(zeros.data(), 1024), BitwiseCrc(zeros.data(), 1024));
  EXPECT_EQ(CalcCrc32Buffer(ones.data(), 1024), BitwiseCrc(ones.data(), 1024));
}

}  // namespace
