/*
 * Checks how a raw item is turned into the damage parameter table, and how entries, code values
 * and sub-records are read back. The made-up items and entries hold numbers that tell their own
 * position, so a wrong source word shows up as a wrong number. The table is static and shared by
 * the whole program, so the fixture saves it before each test and puts it back afterwards. Load
 * tests that expect zeros in untouched words must clear it first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/mission/DamageParamTable.h"

namespace {

using T = COrv7DamageParamTable;

// An item whose word n holds 100000 + n.
std::vector<uint8_t> MakeItem(size_t nSize = T::kItemSize) {
  std::vector<uint8_t> item(nSize, 0);
  // Only whole words are written. With a size that is no multiple of 4 the last bytes stay 0, and
  // nothing is written past the end.
  for (size_t n = 0; n * 4 + 4 <= nSize; ++n) {
    // Starting at 100000 keeps each word apart from the 0 and 7 that mark words nobody wrote.
    const uint32_t v = 100000u + static_cast<uint32_t>(n);
    std::memcpy(&item[n * 4], &v, 4);
  }
  return item;
}

// Gives the bits of a float, since entries store all their words as uint32_t.
uint32_t Float(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

class DamageParamTableTest : public ::testing::Test {
protected:
  void SetUp() override { m_saved = T::GetTable(); }
  void TearDown() override { T::GetTable() = m_saved; }
  T::Table m_saved;
};

TEST_F(DamageParamTableTest, ConvertEntryTakesEachWordFromItsSourceWord) {
  const std::vector<uint8_t> item = MakeItem();
  SOrv7DamageParamEntry e;
  // The filler 7 shows which words the conversion leaves alone.
  for (uint32_t& w : e.w) w = 7;
  // The offset is in bytes: 62 words of 4 bytes make 248.
  T::ConvertEntry(item.data() + 248, &e);  // the block of class 1 starts at word 62
  // {entry word, source word within the block, -1 not copied}
  const int32_t cases[][2] = {{0, 51},  {7, 58},  {8, 0},   {13, 5},  {14, 6},  {15, 7},  {16, 8},
                              {22, 14}, {23, 15}, {24, 16}, {25, -1}, {26, 33}, {27, 34}, {28, 17},
                              {29, 18}, {30, 19}, {31, -1}, {32, 21}, {35, -1}, {40, 29}, {42, 31},
                              {43, -1}, {44, 36}, {45, 37}, {46, 35}, {47, 38}, {59, 50}, {60, 59},
                              {62, 61}};
  for (const auto& c : cases) {
    // For the pair {8, 0} this is 100062, and for {7, 58} it is 100120.
    const uint32_t want = c[1] < 0 ? 7u : 100000u + 62u + static_cast<uint32_t>(c[1]);
    EXPECT_EQ(e.w[c[0]], want) << "E[" << c[0] << "]";
  }
}

TEST_F(DamageParamTableTest, LoadFillsTheClassesAndGlobalWords) {
  T::GetTable() = T::Table{};
  const std::vector<uint8_t> item = MakeItem();
  ASSERT_TRUE(T::Load(item.data(), item.size()));
  // Block classes take E[8] from the block's word 0.
  const std::pair<uint8_t, uint32_t> blocks[] = {{0, 0}, {1, 62}, {3, 124}, {4, 186}, {6, 248}};
  // The blocks lie 62 words apart and skip classes 2 and 5, so class 3 starts at word 124.
  for (const auto& [c, base] : blocks) EXPECT_EQ(T::GetEntry(c).w[8], 100000u + base) << int(c);
  // Classes 2 and 5 get only E[2] and E[3].
  for (uint8_t c : {uint8_t{2}, uint8_t{5}}) {
    const SOrv7DamageParamEntry& e = T::GetEntry(c);
    EXPECT_EQ(e.w[2], 100000u + (c == 2 ? 320u : 322u));
    EXPECT_EQ(e.w[3], 100000u + (c == 2 ? 321u : 323u));
    for (int32_t n = 0; n < SOrv7DamageParamEntry::kWords; ++n)
      if (n != 2 && n != 3) EXPECT_EQ(e.w[n], 0u) << int(c) << " " << n;
  }
  const int32_t globals[][2] = {{441, 324}, {446, 329}, {447, 314}, {452, 319},
                                {453, 330}, {454, 310}, {455, -1},  {456, 312}, {457, -1}};
  for (const auto& g : globals)
    EXPECT_EQ(T::GetGlobalWord(g[0]), g[1] < 0 ? 0u : 100000u + static_cast<uint32_t>(g[1])) << g[0];
}

TEST_F(DamageParamTableTest, ClassSevenOrMoreReadsClassZero) {
  // Comparing addresses shows that the fallback is the entry of class 0 itself and not a copy.
  for (uint8_t c : {uint8_t{7}, uint8_t{8}, uint8_t{255}}) EXPECT_EQ(&T::GetEntry(c), &T::GetEntry(0));
  EXPECT_NE(&T::GetEntry(6), &T::GetEntry(0));
}

TEST_F(DamageParamTableTest, MissingOrShortItemLeavesTheTable) {
  // A load that works would set this word to 100000, so 55 shows that the refused items did not
  // reach it.
  T::GetTable().entries[0].w[8] = 55;
  EXPECT_FALSE(T::Load(nullptr, T::kItemSize));
  const std::vector<uint8_t> item = MakeItem(T::kItemSize - 1);
  EXPECT_FALSE(T::Load(item.data(), item.size()));
  EXPECT_EQ(T::GetEntry(0).w[8], 55u);
}

TEST_F(DamageParamTableTest, CodeValuesAndMaterialSubRecords) {
  SOrv7DamageParamEntry e{};
  // Words 47 to 59 hold their own index, so a returned value names the word it was read from.
  for (int32_t n = 47; n <= 59; ++n) e.w[n] = Float(static_cast<float>(n));
  // Sub-records are four words long and start at words 28, 32, 36 and 40, below the code values.
  for (int32_t i = 0; i < 4; ++i) e.w[28 + 4 * i] = Float(10.0f + static_cast<float>(i));
  const int32_t codes[][2] = {{5, 48},   {6, 48},   {10, 49},  {11, 49},  {237, 50}, {238, 50}, {239, 51},
                              {240, 51}, {241, 52}, {242, 52}, {243, 53}, {245, 53}, {246, 53}, {244, 54},
                              {247, 55}, {248, 55}, {249, 56}, {251, 56}, {259, 57}, {278, 58}, {280, 59},
                              {287, 59}, {279, 47}, {288, 47}, {0, 47},   {252, 47}};
  // Codes with no word of their own, such as 0 and 252, read word 47.
  for (const auto& c : codes)
    EXPECT_EQ(T::GetCodeValue(e, static_cast<uint16_t>(c[0])), static_cast<float>(c[1])) << c[0];
  // Codes compare as 16-bit values.
  EXPECT_EQ(T::GetCodeValue(e, static_cast<uint16_t>(0x10000 + 244)), 54.0f);
  const int32_t materials[][2] = {{237, 1}, {238, 1}, {244, 1}, {243, 2}, {245, 2}, {246, 2}, {239, 0}, {5, 0}};
  for (const auto& m : materials)
    EXPECT_EQ(T::GetMaterialSubRecord(e, static_cast<uint16_t>(m[0])).f[0], 10.0f + static_cast<float>(m[1]));
  EXPECT_EQ(T::GetSubRecord(e, 3).f[0], 13.0f);
  // There are four sub-records, and an index past the last reads the first.
  EXPECT_EQ(T::GetSubRecord(e, 4).f[0], 10.0f);
}

}  // namespace
