#include "engine/system/ShiftJisText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ToBytes(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  return Bytes(b, b + n);
}

// Big-endian UTF-16 input from code units.
std::vector<char16_t> Utf16Be(std::initializer_list<uint16_t> units) {
  std::vector<char16_t> v;
  for (uint16_t u : units) {
    char16_t c;
    const uint8_t b[2] = {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    std::memcpy(&c, b, 2);
    v.push_back(c);
  }
  return v;
}

size_t SjisOf(std::initializer_list<uint16_t> units, char* pOut, size_t nOutSize) {
  const std::vector<char16_t> in = Utf16Be(units);
  return QxTextUtf16BigEndianToShiftJis(pOut, nOutSize, in.data(), in.size() * 2);
}

TEST(ShiftJisText, Utf8SequenceLength) {
  struct Case {
    const char* pText;
    size_t nLength;
    int32_t nExpected;
  } const cases[] = {
      {"a", 1, 1},          {"\x7F", 1, 1},          {"\xC3\xA9", 2, 2},      {"\xC3\x41", 2, 0},
      {"\xC3\xA9", 1, 0},   {"\xE3\x81\x82", 3, 3},  {"\xE3\x81\x41", 3, 0},  {"\xE3\x81\x82", 2, 0},
      {"\x80", 1, 0},       {"\xF0\x9F\x98\x80", 4, 0}, {"\xFF", 1, 0},        {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(QxTextUtf8SequenceLength(c.pText, c.nLength), c.nExpected) << c.pText;
}

TEST(ShiftJisText, Utf8ToUtf16BigEndian) {
  struct Case {
    std::string in;
    Bytes out;  // without the terminator
  } const cases[] = {
      {"abc", {0x00, 0x61, 0x00, 0x62, 0x00, 0x63}},
      {"\xE3\x81\x82", {0x30, 0x42}},
      {"\xC3\xA9z", {0x00, 0xE9, 0x00, 0x7A}},
      {"\x80" "abc", {}},                              // a lone continuation byte stops at once
      {"a\xF0\x9F\x98\x80" "b", {0x00, 0x61}},         // four-byte sequences end the conversion
      {"a\xE3\x81", {0x00, 0x61}},                     // cut-off sequence
      {"a\xC3\x41", {0x00, 0x61}},                     // wrong continuation byte
      {"\xC0\xAF", {0x00, 0x2F}},                      // overlong forms are not rejected
      {"\xED\xA0\x80", {0xD8, 0x00}},                  // nor surrogate codes
  };
  for (const Case& c : cases) {
    uint8_t out[32];
    std::memset(out, 0xCC, sizeof(out));
    const size_t n = QxTextUtf8ToUtf16BigEndian(reinterpret_cast<char16_t*>(out), sizeof(out), c.in.data(), c.in.size());
    EXPECT_EQ(ToBytes(out, n), c.out) << c.in;
    EXPECT_EQ(out[n], 0);
    EXPECT_EQ(out[n + 1], 0);
  }
}

TEST(ShiftJisText, Utf16ToShiftJisCases) {
  struct Case {
    std::initializer_list<uint16_t> in;
    Bytes out;
  } const cases[] = {
      {{0x3042}, {0x82, 0xA0}},
      {{0x3000, 0x30A2, 0x4E00, 0xFF01}, {0x81, 0x40, 0x83, 0x41, 0x88, 0xEA, 0x81, 0x49}},
      {{0x0041, 0xFF71, 0xFF9F}, {0x41, 0xB1, 0xDF}},  // half-width katakana are single bytes
      {{0xFFE5}, {0x81, 0x8F}},                        // the last pair
      {{0x00A2, 0x2212, 0x301C}, {0x81, 0x91, 0x81, 0x7C, 0x81, 0x60}},
      {{0x0041, 0x00A1, 0x0042}, {0x41}},              // not in the table: stop, no substitute
      {{0xFFFF}, {}},
      {{0x0000, 0x0041}, {0x00, 0x41}},                // units below 0x80 pass, zero included
  };
  for (const Case& c : cases) {
    char out[32];
    const size_t n = SjisOf(c.in, out, sizeof(out));
    EXPECT_EQ(ToBytes(out, n), c.out);
    EXPECT_EQ(out[n], 0);
  }
}

TEST(ShiftJisText, DuplicateCodeTakesTheFirstPair) {
  // U+2116 is both 0x8782 (NEC row 13) and 0xFA59 (IBM rows); the table lists 0x8782 first.
  char out[8];
  ASSERT_EQ(SjisOf({0x2116}, out, sizeof(out)), 2u);
  EXPECT_EQ(ToBytes(out, 2), (Bytes{0x87, 0x82}));
}

TEST(ShiftJisText, RoomRules) {
  char out[8];
  std::memset(out, 0x55, sizeof(out));
  // ASCII fills the output to its last byte with no terminator.
  EXPECT_EQ(SjisOf({'a', 'b', 'c', 'd'}, out, 3), 3u);
  EXPECT_EQ(std::string(out, 3), "abc");
  EXPECT_EQ(out[3], 0x55);
  // A double-byte code needs room for a terminator after it.
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(SjisOf({'a', 0x3042}, out, 3), 1u);
  EXPECT_EQ(ToBytes(out, 3), (Bytes{'a', 0x00, 0x55}));
  EXPECT_EQ(SjisOf({'a', 0x3042}, out, 4), 3u);
  EXPECT_EQ(ToBytes(out, 4), (Bytes{'a', 0x82, 0xA0, 0x00}));
  // A one-byte table code (half-width katakana) likewise.
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(SjisOf({0xFF71}, out, 1), 0u);
  EXPECT_EQ(static_cast<uint8_t>(out[0]), 0x00);
  EXPECT_EQ(SjisOf({0xFF71}, out, 2), 1u);
  // An odd input size leaves the last byte unread.
  const std::vector<char16_t> in = Utf16Be({'x', 'y'});
  EXPECT_EQ(QxTextUtf16BigEndianToShiftJis(out, sizeof(out), in.data(), 3), 1u);
}

TEST(ShiftJisText, Utf8ToShiftJis) {
  char out[16];
  EXPECT_EQ(QxTextUtf8ToShiftJis(out, sizeof(out), "\xE3\x81\x82", 3), 2u);
  EXPECT_EQ(ToBytes(out, 3), (Bytes{0x82, 0xA0, 0x00}));
  EXPECT_EQ(QxTextUtf8ToShiftJis(out, sizeof(out), "A\xEF\xBD\xB1z", 5), 3u);
  EXPECT_EQ(ToBytes(out, 3), (Bytes{'A', 0xB1, 'z'}));

  // The intermediate buffer holds 1,023 characters.
  const std::string longText(1500, 'q');
  std::vector<char> big(4096);
  EXPECT_EQ(QxTextUtf8ToShiftJis(big.data(), big.size(), longText.data(), longText.size()), 1023u);
}

TEST(ShiftJisText, EucJpToShiftJis) {
  struct Case {
    std::string in;
    Bytes out;  // without the terminator
  } const cases[] = {
      {"\xA4\xA2", {0x82, 0xA0}},
      {"\x8E\xB1", {0xB1}},
      {"ab\xA1\xA1" "c", {'a', 'b', 0x81, 0x40, 'c'}},
      {"\xB0\xA1\xFE\xFE", {0x88, 0x9F, 0xEF, 0xFC}},
      {"\xA4\x41", {0xA4, 0x41}},          // second byte outside 0xA1-0xFE: both unchanged
      {"\x8E\x41", {0x8E, 0x41}},          // not half-width katakana: kept after the 0x8E
      {"a\xA4", {'a', 0xA4}},              // a lead byte cut off by the input end goes out alone
      {"a\x8E", {'a', 0x8E}},
  };
  for (const Case& c : cases) {
    uint8_t out[16];
    std::memset(out, 0x55, sizeof(out));
    const size_t n = QxTextEucJpToShiftJis(reinterpret_cast<char*>(out), sizeof(out), c.in.data(), c.in.size());
    EXPECT_EQ(ToBytes(out, n), c.out) << c.in;
    EXPECT_EQ(out[n], 0);
  }
}

TEST(ShiftJisText, EucJpStopsAndRoom) {
  uint8_t out[8];
  std::memset(out, 0x55, sizeof(out));
  // A zero byte ends the conversion and writes no terminator.
  const char in[] = {'a', 'b', 0, 'c'};
  EXPECT_EQ(QxTextEucJpToShiftJis(reinterpret_cast<char*>(out), sizeof(out), in, 4), 2u);
  EXPECT_EQ(ToBytes(out, 3), (Bytes{'a', 'b', 0x55}));
  // Every write leaves room for a terminator; a write that does not fit gives 0 and a zero byte.
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(QxTextEucJpToShiftJis(reinterpret_cast<char*>(out), 3, "ab", 2), 2u);
  EXPECT_EQ(ToBytes(out, 3), (Bytes{'a', 'b', 0}));
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(QxTextEucJpToShiftJis(reinterpret_cast<char*>(out), 3, "abc", 3), 0u);
  EXPECT_EQ(ToBytes(out, 4), (Bytes{'a', 'b', 0, 0x55}));
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(QxTextEucJpToShiftJis(reinterpret_cast<char*>(out), 3, "a\xA4\xA2", 3), 0u);
  EXPECT_EQ(ToBytes(out, 3), (Bytes{'a', 0, 0x55}));
  // No room at all: nothing is written.
  std::memset(out, 0x55, sizeof(out));
  EXPECT_EQ(QxTextEucJpToShiftJis(reinterpret_cast<char*>(out), 0, "a", 1), 0u);
  EXPECT_EQ(out[0], 0x55);
}

TEST(ShiftJisText, JisToShiftJis) {
  struct Case {
    uint32_t j1, j2, s1, s2;
  } const cases[] = {
      {0x24, 0x22, 0x82, 0xA0}, {0x21, 0x21, 0x81, 0x40}, {0x21, 0x5F, 0x81, 0x7E}, {0x21, 0x60, 0x81, 0x80},
      {0x22, 0x21, 0x81, 0x9F}, {0x5E, 0x7E, 0x9F, 0xFC}, {0x5F, 0x21, 0xE0, 0x40}, {0x7E, 0x7E, 0xEF, 0xFC},
  };
  for (const Case& c : cases) {
    uint32_t a = c.j1, b = c.j2;
    JisToShiftJis(a, b);
    EXPECT_EQ(a, c.s1) << std::hex << c.j1 << " " << c.j2;
    EXPECT_EQ(b, c.s2) << std::hex << c.j1 << " " << c.j2;
  }
}

// Every converter, at every output size up to past the need, leaves the bytes behind that size
// alone and reports no more than it was given.
TEST(ShiftJisText, NeverWritesPastTheOutputSize) {
  const std::string utf8 = "a\xE3\x81\x82\xEF\xBD\xB1" "bc\xE4\xB8\x80z";
  const std::string euc = "a\xA4\xA2\x8E\xB1" "b\xB0\xA1\x8E\x41z";
  const std::vector<char16_t> utf16 = Utf16Be({'a', 0x3042, 0xFF71, 'b', 0x4E00, 'z'});
  constexpr uint8_t kGuard = 0xA5;
  for (size_t nSize = 0; nSize <= 24; ++nSize) {
    for (int nConverter = 0; nConverter < 4; ++nConverter) {
      std::vector<uint8_t> buf(nSize + 16, kGuard);
      size_t n = 0;
      switch (nConverter) {
        case 0:
          n = QxTextUtf8ToUtf16BigEndian(reinterpret_cast<char16_t*>(buf.data()), nSize, utf8.data(), utf8.size());
          break;
        case 1:
          n = QxTextUtf16BigEndianToShiftJis(reinterpret_cast<char*>(buf.data()), nSize, utf16.data(), utf16.size() * 2);
          break;
        case 2:
          n = QxTextUtf8ToShiftJis(reinterpret_cast<char*>(buf.data()), nSize, utf8.data(), utf8.size());
          break;
        case 3:
          n = QxTextEucJpToShiftJis(reinterpret_cast<char*>(buf.data()), nSize, euc.data(), euc.size());
          break;
      }
      EXPECT_LE(n, nSize) << nConverter << " size " << nSize;
      for (size_t i = nSize; i < buf.size(); ++i) ASSERT_EQ(buf[i], kGuard) << nConverter << " size " << nSize;
    }
  }
}

}  // namespace
