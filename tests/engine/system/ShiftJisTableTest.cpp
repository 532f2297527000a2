// The Shift-JIS code table and the conversions checked against the C library's iconv
// (code page 932, and EUC-JP for the JIS arithmetic).
#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/system/ShiftJisTable.h"
#include "engine/system/ShiftJisText.h"

namespace {

using QX::System::g_aShiftJisTable;
using QX::System::kShiftJisPairCount;

class Iconv {
public:
  Iconv(const char* pTo, const char* pFrom) : m_cd(iconv_open(pTo, pFrom)) {}
  ~Iconv() {
    if (Ok()) iconv_close(m_cd);
  }
  bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  // Converts the whole input or fails.
  bool Convert(const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> inBuf(in.begin(), in.end());
    char outBuf[16];
    char* pIn = inBuf.data();
    char* pOut = outBuf;
    size_t nIn = inBuf.size(), nOut = sizeof(outBuf);
    if (iconv(m_cd, &pIn, &nIn, &pOut, &nOut) == static_cast<size_t>(-1) || nIn != 0) return false;
    if (iconv(m_cd, nullptr, nullptr, &pOut, &nOut) == static_cast<size_t>(-1)) return false;
    out.assign(outBuf, pOut);
    return true;
  }

private:
  iconv_t m_cd;
};

// Code as a number: one byte, or lead byte in the high half.
int32_t CodeOf(const std::vector<uint8_t>& b) {
  if (b.size() == 1) return b[0];
  if (b.size() == 2) return b[0] << 8 | b[1];
  return -1;
}

std::vector<uint8_t> BytesOfCode(uint32_t u) {
  if (u < 0x100) return {static_cast<uint8_t>(u)};
  return {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
}

// The JIS-style codes that the table gives their code page 932 counterparts' codes; iconv decodes
// those codes to the counterparts (U+FFE0, U+FFE1, U+FFE2, U+2015, U+2225, U+FF0D, U+FF5E).
const std::map<uint16_t, uint16_t> kJisStyleAliases = {
    {0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA}, {0x2014, 0x815C},
    {0x2016, 0x8161}, {0x2212, 0x817C}, {0x301C, 0x8160},
};

TEST(ShiftJisTable, Shape) {
  size_t nRepeats = 0;
  size_t nSingleBytes = 0;
  for (size_t i = 0; i < kShiftJisPairCount; ++i) {
    if (i > 0) {
      ASSERT_LE(g_aShiftJisTable[i - 1].uUtf16, g_aShiftJisTable[i].uUtf16) << i;
      if (g_aShiftJisTable[i - 1].uUtf16 == g_aShiftJisTable[i].uUtf16) ++nRepeats;
    }
    if (g_aShiftJisTable[i].uShiftJis < 0x100) {
      ++nSingleBytes;
      EXPECT_EQ(g_aShiftJisTable[i].uShiftJis, g_aShiftJisTable[i].uUtf16 - 0xFF61 + 0xA1);
    }
    EXPECT_FALSE(g_aShiftJisTable[i].uShiftJis >= 0xF000 && g_aShiftJisTable[i].uShiftJis < 0xFA00);
  }
  EXPECT_EQ(nRepeats, 398u);
  EXPECT_EQ(nSingleBytes, 63u);
  EXPECT_EQ(g_aShiftJisTable[0].uUtf16, 0x00A2);
  EXPECT_EQ(g_aShiftJisTable[0].uShiftJis, 0x8191);
  EXPECT_EQ(g_aShiftJisTable[kShiftJisPairCount - 1].uUtf16, 0xFFE5);
  EXPECT_EQ(g_aShiftJisTable[kShiftJisPairCount - 1].uShiftJis, 0x818F);
  EXPECT_NE(g_aShiftJisTable[kShiftJisPairCount - 2].uUtf16, 0xFFE5);
}

// Every double-byte and half-width katakana code of code page 932 outside the user-defined rows
// is in the table under the code iconv decodes it to, and the table holds nothing else but the
// seven JIS-style aliases.
TEST(ShiftJisTable, IsCodePage932ReadBackwards) {
  Iconv decode("UTF-16BE", "CP932");
  if (!decode.Ok()) GTEST_SKIP() << "iconv has no CP932";
  std::set<std::pair<uint16_t, uint16_t>> expected;
  std::vector<uint32_t> codes;
  for (uint32_t b = 0xA1; b <= 0xDF; ++b) codes.push_back(b);
  for (uint32_t l = 0x81; l <= 0xFC; ++l) {
    if ((l >= 0xA0 && l <= 0xDF) || (l >= 0xF0 && l <= 0xF9)) continue;
    for (uint32_t t = 0x40; t <= 0xFC; ++t) {
      if (t != 0x7F) codes.push_back(l << 8 | t);
    }
  }
  for (uint32_t code : codes) {
    std::vector<uint8_t> out;
    if (!decode.Convert(BytesOfCode(code), out) || out.size() != 2) continue;
    expected.insert({static_cast<uint16_t>(out[0] << 8 | out[1]), static_cast<uint16_t>(code)});
  }
  for (const auto& [u, s] : kJisStyleAliases) expected.insert({u, s});

  std::set<std::pair<uint16_t, uint16_t>> actual;
  for (const auto& pair : g_aShiftJisTable) actual.insert({pair.uUtf16, pair.uShiftJis});
  EXPECT_EQ(actual.size(), kShiftJisPairCount);
  EXPECT_EQ(actual, expected);
}

// Encoding: for every UTF-16 code both sides can map, the conversion and iconv give the same bytes.
// The differences are listed: iconv alone maps U+00A5 and U+203E onto ASCII bytes and the
// private-use codes onto the user-defined rows, which the table leaves out; the table alone maps
// nothing.
TEST(ShiftJisTable, EncodingAgreesWithIconv) {
  Iconv encode("CP932", "UTF-16BE");
  if (!encode.Ok()) GTEST_SKIP() << "iconv has no CP932";
  std::vector<uint16_t> onlyIconv, onlyTable, differ;
  size_t nAgree = 0;
  for (uint32_t u = 1; u < 0x10000; ++u) {
    if (u >= 0xD800 && u < 0xE000) continue;
    const std::vector<uint8_t> in = {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    char16_t unit;
    std::memcpy(&unit, in.data(), 2);
    char out[4];
    const size_t n = QxTextUtf16BigEndianToShiftJis(out, sizeof(out), &unit, 2);
    std::vector<uint8_t> ref;
    const bool bIconv = encode.Convert(in, ref);
    if (n == 0 && !bIconv) continue;
    if (n == 0) {
      onlyIconv.push_back(static_cast<uint16_t>(u));
    } else if (!bIconv) {
      onlyTable.push_back(static_cast<uint16_t>(u));
    } else if (std::vector<uint8_t>(out, out + n) != ref) {
      differ.push_back(static_cast<uint16_t>(u));
    } else {
      ++nAgree;
    }
  }
  EXPECT_EQ(nAgree, 0x7Fu + 7396u);  // the ASCII units and every distinct table code
  EXPECT_TRUE(onlyTable.empty());
  EXPECT_TRUE(differ.empty());
  std::vector<uint16_t> expectedOnlyIconv = {0x00A5, 0x203E};
  for (uint16_t u = 0xE000; u < 0xE000 + 1880; ++u) expectedOnlyIconv.push_back(u);
  std::sort(expectedOnlyIconv.begin(), expectedOnlyIconv.end());
  EXPECT_EQ(onlyIconv, expectedOnlyIconv);
}

// Decoding the table's codes with iconv gives back their UTF-16 codes, except for the seven
// JIS-style aliases, where the table holds.
TEST(ShiftJisTable, DecodingDiffersOnlyInTheAliases) {
  Iconv decode("UTF-16BE", "CP932");
  if (!decode.Ok()) GTEST_SKIP() << "iconv has no CP932";
  std::map<uint16_t, uint16_t> differ;
  for (const auto& pair : g_aShiftJisTable) {
    std::vector<uint8_t> out;
    ASSERT_TRUE(decode.Convert(BytesOfCode(pair.uShiftJis), out)) << std::hex << pair.uShiftJis;
    ASSERT_EQ(out.size(), 2u);
    if ((out[0] << 8 | out[1]) != pair.uUtf16) differ[pair.uUtf16] = pair.uShiftJis;
  }
  EXPECT_EQ(differ, kJisStyleAliases);
}

// EUC-JP row and cell pairs convert as iconv converts them, for every assigned character.
TEST(ShiftJisTable, EucJpAgreesWithIconv) {
  Iconv eucToSjis("SHIFT_JIS", "EUC-JP");
  if (!eucToSjis.Ok()) GTEST_SKIP() << "iconv has no EUC-JP";
  size_t nCompared = 0;
  for (uint32_t a = 0xA1; a <= 0xFE; ++a) {
    for (uint32_t b = 0xA1; b <= 0xFE; ++b) {
      const std::vector<uint8_t> in = {static_cast<uint8_t>(a), static_cast<uint8_t>(b)};
      std::vector<uint8_t> ref;
      if (!eucToSjis.Convert(in, ref) || CodeOf(ref) < 0x100) continue;
      char out[4];
      const size_t n = QxTextEucJpToShiftJis(out, sizeof(out), reinterpret_cast<const char*>(in.data()), 2);
      ASSERT_EQ(std::vector<uint8_t>(out, out + n), ref) << std::hex << a << " " << b;
      ++nCompared;
    }
  }
  EXPECT_GT(nCompared, 6800u);
}

// Every unit converts to what a lower-bound search of the table finds (the last pair for
// U+FFE5), or stops the conversion when that pair holds another code.
TEST(ShiftJisTable, EveryUnitConvertsAsTheTableSearchFinds) {
  const auto* pSearchEnd = g_aShiftJisTable + kShiftJisPairCount - 1;
  for (uint32_t u = 0x80; u < 0x10000; ++u) {
    const auto* p = std::lower_bound(g_aShiftJisTable, pSearchEnd, u,
                                     [](const QX::System::ShiftJisPair& a, uint32_t v) { return a.uUtf16 < v; });
    int32_t nCode = (p != pSearchEnd && p->uUtf16 == u) ? p->uShiftJis : -1;
    if (u == pSearchEnd->uUtf16) nCode = pSearchEnd->uShiftJis;
    const uint8_t in[2] = {static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u)};
    char16_t unit;
    std::memcpy(&unit, in, 2);
    uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    const size_t n = QxTextUtf16BigEndianToShiftJis(reinterpret_cast<char*>(out), sizeof(out), &unit, 2);
    if (nCode < 0) {
      ASSERT_EQ(n, 0u) << std::hex << u;
    } else if (nCode >= 0x100) {
      ASSERT_EQ(n, 2u) << std::hex << u;
      ASSERT_EQ(out[0] << 8 | out[1], nCode) << std::hex << u;
    } else {
      ASSERT_EQ(n, 1u) << std::hex << u;
      ASSERT_EQ(out[0], nCode) << std::hex << u;
    }
    ASSERT_EQ(out[n], 0) << std::hex << u;
  }
}

// UTF-8 straight to Shift-JIS gives what the two steps through UTF-16 give, wherever either
// step stops (a bad sequence, a unit without a code, the room of the output).
TEST(ShiftJisTable, Utf8ToShiftJisEqualsTheTwoSteps) {
  const std::string aTexts[] = {
      "abc \xE3\x81\x82\xE3\x82\xA2\xE4\xB8\x80\xEF\xBD\xB1 \xEF\xBF\xA5 end",
      "\xE3\x81\x82\xEE\x80\x80 after an unmapped unit",
      "ok \xE3\x81 cut", "\xC2\xA2\xC2\xA5 \xF0\x9F\x98\x80 four bytes", std::string("nul\0inside", 11),
  };
  for (const std::string& text : aTexts) {
    for (size_t nOutSize = 0; nOutSize <= 40; ++nOutSize) {
      char16_t aUtf16[1024];
      const size_t nUtf16 = QxTextUtf8ToUtf16BigEndian(aUtf16, sizeof(aUtf16) - 2, text.data(), text.size());
      std::vector<char> twoSteps(nOutSize + 1, 0x55), direct(nOutSize + 1, 0x55);
      const size_t nTwo = QxTextUtf16BigEndianToShiftJis(twoSteps.data(), nOutSize, aUtf16, nUtf16);
      const size_t nDirect = QxTextUtf8ToShiftJis(direct.data(), nOutSize, text.data(), text.size());
      EXPECT_EQ(nDirect, nTwo) << text << " " << nOutSize;
      EXPECT_EQ(direct, twoSteps) << text << " " << nOutSize;
    }
  }
}

}  // namespace
