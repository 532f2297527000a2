/*
 * Checks the byte image of a suspension record: what the full and partial initialisers write, and
 * which stored blocks the header check takes. Memory is mostly filled with 0xAB first, so that a
 * byte an initialiser leaves alone can be told from one it sets. Records are copied out as raw
 * bytes and compared by offset, which ties the expectations to the exact layout and to
 * little-endian order. Moving or adding a field means changing the offsets and sizes here too.
 */
#include "save/SuspensionRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

using ORV::SuspensionRecord;

const uint8_t kFreshHeader[16] = {0x53, 0x75, 0x73, 0x70, 0x01, 0x00, 0x01, 0x00,
                                  0xF8, 0x35, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const uint8_t kUnsetFloat[4] = {0xFF, 0xFF, 0x7F, 0x7F};

// Copies the object's whole memory, so later changes to the record do not reach the returned
// vector.
std::vector<uint8_t> Bytes(const SuspensionRecord& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return std::vector<uint8_t>(p, p + sizeof(record));
}

// Everything from the first float array on holds floats; before it, zeroed words.
bool IsFloatOffset(size_t n) { return n >= 3144; }

TEST(SuspensionRecord, FreshRecordBytes) {
  auto pRecord = std::make_unique<SuspensionRecord>();
  std::memset(pRecord.get(), 0xAB, sizeof(*pRecord));
  const std::vector<uint8_t> b = Bytes(pRecord->Init());
  ASSERT_EQ(b.size(), 13816u);
  EXPECT_EQ(std::memcmp(b.data(), kFreshHeader, 16), 0);
  // Steps word by word from the end of the 16-byte header; the float part is (13816 - 3144) / 4 =
  // 2668 values.
  for (size_t n = 16; n < b.size(); n += 4) {
    if (IsFloatOffset(n)) {
      ASSERT_EQ(std::memcmp(&b[n], kUnsetFloat, 4), 0) << n;
    } else {
      // n + 4 stays inside the vector, because this branch ends at 3144, long before the last
      // word.
      ASSERT_EQ(std::vector<uint8_t>(&b[n], &b[n + 4]), std::vector<uint8_t>(4, 0)) << n;
    }
  }
  EXPECT_EQ(std::memcmp(&b[3144], kUnsetFloat, 4), 0);
  EXPECT_EQ(std::memcmp(&b[b.size() - 4], kUnsetFloat, 4), 0);
}

TEST(SuspensionRecord, PartialInitialisers) {
  auto pRecord = std::make_unique<SuspensionRecord>();
  std::memset(pRecord.get(), 0xAB, sizeof(*pRecord));
  pRecord->InitHeader();
  std::vector<uint8_t> b = Bytes(*pRecord);
  EXPECT_EQ(std::memcmp(b.data(), kFreshHeader, 16), 0);
  // The first byte past the header keeps its fill, so InitHeader stops at 16.
  EXPECT_EQ(b[16], 0xAB);

  // ResetBody leaves the whole header, including the header word.
  std::memset(pRecord.get(), 0xAB, sizeof(*pRecord));
  pRecord->ResetBody();
  b = Bytes(*pRecord);
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 16), std::vector<uint8_t>(16, 0xAB));
  auto pFresh = std::make_unique<SuspensionRecord>();
  pFresh->Init();
  const std::vector<uint8_t> fresh = Bytes(*pFresh);
  EXPECT_TRUE(std::equal(b.begin() + 16, b.end(), fresh.begin() + 16));

  ORV::SuspensionEntryBlock block;
  std::memset(&block, 0xAB, sizeof(block));
  SuspensionRecord::ResetEntryBlock(block);
  const auto* pBlock = reinterpret_cast<const uint8_t*>(&block);
  EXPECT_TRUE(std::all_of(pBlock, pBlock + sizeof(block), [](uint8_t u) { return u == 0; }));

  ORV::SuspensionFloatPairs pairs;
  SuspensionRecord::ResetFloatPairs(pairs);
  EXPECT_EQ(pairs.afFirst[0], std::numeric_limits<float>::max());
  EXPECT_EQ(pairs.afSecond[309], std::numeric_limits<float>::max());
  ORV::SuspensionFloatTable table;
  SuspensionRecord::ResetFloatTable(table);
  EXPECT_TRUE(std::all_of(std::begin(table.afValues), std::end(table.afValues),
                          [](float f) { return f == std::numeric_limits<float>::max(); }));

  uint8_t words[20];
  std::memset(words, 0xAB, sizeof(words));
  // Three words are 12 bytes: byte 11 is the last one cleared and byte 12 must keep its fill. The
  // 20-byte buffer leaves four bytes to watch even after the 16-byte call.
  SuspensionRecord::ZeroThreeWords(words);
  EXPECT_EQ(words[11], 0);
  EXPECT_EQ(words[12], 0xAB);
  std::memset(words, 0xAB, sizeof(words));
  SuspensionRecord::ZeroSixteenBytes(words);
  EXPECT_EQ(words[15], 0);
  EXPECT_EQ(words[16], 0xAB);
  std::memset(words, 0xAB, sizeof(words));
  SuspensionRecord::ZeroTwoWords(words);
  EXPECT_EQ(words[7], 0);
  EXPECT_EQ(words[8], 0xAB);
}

TEST(SuspensionRecord, HeaderCheck) {
  auto pRecord = std::make_unique<SuspensionRecord>();
  pRecord->Init();
  std::vector<uint8_t> stored = Bytes(*pRecord);
  EXPECT_TRUE(SuspensionRecord::IsHeaderValid(stored.data(), stored.size()));
  // A short block is never taken, even with a good header.
  EXPECT_FALSE(SuspensionRecord::IsHeaderValid(stored.data(), stored.size() - 1));
  // A null block of size 0 must be refused without being read.
  EXPECT_FALSE(SuspensionRecord::IsHeaderValid(nullptr, 0));

  struct Case {
    size_t nOffset;
    uint32_t uValue;
  } const cases[] = {
      {0, 0x70737554},  // magic
      {4, 0x00010002},  // a later version is rejected
      {4, 0x00010000},
      {8, 13812},       // size
      {12, 1},          // header word
  };
  for (const Case& c : cases) {
    // Each case starts from a good copy and changes one header word, so a refusal can be put down
    // to that word alone.
    std::vector<uint8_t> bad = stored;
    std::memcpy(&bad[c.nOffset], &c.uValue, 4);
    EXPECT_FALSE(SuspensionRecord::IsHeaderValid(bad.data(), bad.size())) << c.nOffset << " " << c.uValue;
  }
  // Only the header decides: a changed body is still taken.
  stored[100] = 0x42;
  EXPECT_TRUE(SuspensionRecord::IsHeaderValid(stored.data(), stored.size()));
}

}  // namespace
