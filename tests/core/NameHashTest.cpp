#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_EQ(CalcCrc32N(c.pszName, 64), c.nHash) << c.pszName;
    EXPECT_EQ(CalcCrc32Buffer(c.pszName, static_cast<uint32_t>(std::strlen(c.pszName))), c.nHash) << c.pszName;
  }
  EXPECT_EQ(CalcCrc32(nullptr), 0u);
  EXPECT_EQ(CalcCrc32N(nullptr, 8), 0u);
}

TEST(NameHash, BoundedLengthHashesOnlyThePrefix) {
  EXPECT_EQ(CalcCrc32N("Init", 0), 0u);
  EXPECT_EQ(CalcCrc32N("Init", 4), CalcCrc32("Init"));
  EXPECT_EQ(CalcCrc32N("123456789xyz", 9), 0xFC891918u);
  EXPECT_EQ(CalcCrc32N("ExitAppendix", 7), 0x10DDA58Fu);
}

TEST(NameHash, BytesAreUnsignedAndBufferHashesIncludeNuls) {
  const char szFF[] = {static_cast<char>(0xFF), 0};
  const unsigned char uFF = 0xFF;
  EXPECT_EQ(CalcCrc32(szFF), CalcCrc32Buffer(&uFF, 1));
  EXPECT_NE(CalcCrc32(szFF), CalcCrc32("\x7F"));
  EXPECT_EQ(CalcCrc32Buffer("a", 2), 0x4CB40034u);
  const char zero = 0;
  EXPECT_EQ(CalcCrc32Buffer(&zero, 1), 0xB1F7404Bu);
  EXPECT_EQ(CalcCrc32Buffer(nullptr, 5), 0u);
  EXPECT_EQ(CalcCrc32Buffer("abc", 0), 0u);
}

}  // namespace
