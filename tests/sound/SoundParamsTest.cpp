#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/SoundParams.h"

namespace {
std::vector<uint8_t> Block(size_t uSize) {
  std::vector<uint8_t> b(uSize, 0);
  const float afAlert[2] = {1.5f, 4.0f};
  if (uSize >= 20) std::memcpy(b.data() + 12, afAlert, sizeof(afAlert));
  return b;
}

// Entry table: header (0, count), then (key word, first-child offset) pairs.
std::vector<uint8_t> Table(uint32_t uCount, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
  std::vector<uint8_t> t(8 + 8 * entries.size());
  const uint32_t uHeader[2] = {0, uCount};
  std::memcpy(t.data(), uHeader, 8);
  for (size_t i = 0; i < entries.size(); ++i) {
    std::memcpy(t.data() + 8 + 8 * i, &entries[i].first, 4);
    std::memcpy(t.data() + 12 + 8 * i, &entries[i].second, 4);
  }
  return t;
}
constexpr uint32_t kLast = 0x40000000u, kGroup = 0x80000000u;
}  // namespace

TEST(SoundParamsTest, ABlockShorterThanTheLastFieldCountsAsAbsent) {
  std::vector<uint8_t> shortBlock = Block(COrv7SoundParams::kMinSize - 1);
  COrv7SoundParams* p = COrv7SoundParams::Create(shortBlock.data(), shortBlock.size());
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->HasRecord());
  EXPECT_EQ(p->GetAlertMinInterval(), 0.0f);
  delete p;

  std::vector<uint8_t> full = Block(COrv7SoundParams::kMinSize);
  p = COrv7SoundParams::Create(full.data(), full.size());
  ASSERT_TRUE(p->HasRecord());
  EXPECT_FLOAT_EQ(p->GetAlertMinInterval(), 1.5f);
  EXPECT_FLOAT_EQ(p->GetAlertMaxInterval(), 4.0f);
  EXPECT_FLOAT_EQ(p->GetFloat(0x12C, -1.0f), 0.0f);
  EXPECT_FLOAT_EQ(p->GetFloat(0x12D, -1.0f), -1.0f);  // would run past the block
  EXPECT_FLOAT_EQ(p->GetFloat(SIZE_MAX, -1.0f), -1.0f);
  delete p;
}

TEST(SoundParamsTest, WithoutThePackageTheHolderHasNoRecord) {
  EXPECT_EQ(GetSoundParams(), nullptr);
  SetupSoundParameters();
  ASSERT_NE(GetSoundParams(), nullptr);
  EXPECT_FALSE(GetSoundParams()->HasRecord());
  COrv7SoundParams* pFirst = GetSoundParams();
  SetupSoundParameters();  // kept
  EXPECT_EQ(GetSoundParams(), pFirst);
  FreeSoundParams();
  EXPECT_EQ(GetSoundParams(), nullptr);
  FreeSoundParams();
}

TEST(SoundParamsTest, FindParamChildFollowsGroupsAndStopsAtTheLastChild) {
  // 0: group, children at 1..3; 1: key 5; 2: key 6 (last); 3: key 7 (not a child of 0);
  // 4: leaf key 8; 5: group whose child offset points past the table.
  const std::vector<uint8_t> t = Table(6, {{kGroup | 1, 16},
                                           {5, 0},
                                           {kLast | 6, 0},
                                           {7, 0},
                                           {8, 0},
                                           {kGroup | 9, 8 + 8 * 100}});
  const SParamTree tree{t.data(), t.size()};
  struct Case {
    int32_t nParent;
    uint32_t uKey;
    int32_t nStart;
    int32_t nResult;
  };
  const Case kCases[] = {
      {0, 5, 0, 1},     {0, 6, 0, 2},     {0, 7, 0, -1},  // 7 lies after the last child
      {0, 6, 2, 2},     {0, 5, 2, -1},    {4, 8, 0, -1},  // a leaf parent
      {6, 5, 0, -1},    {100, 5, 0, -1},  {-2, 5, 0, -1},  // parents out of range
      {-1, 7, 3, 3},    {-1, 1, 0, -1},   {-1, 8, 3, 4},   // the root level needs a start index
      {5, 9, 0, -1},    {0, 5, 6, -1},    {0, 5, -5, -1},  // a child index past the table
      {0, kLast | 5, 0, 1},                               // only the key bits are compared
  };
  for (const Case& c : kCases)
    EXPECT_EQ(FindParamChild(&tree, c.nParent, c.uKey, c.nStart), c.nResult)
        << c.nParent << " " << c.uKey << " " << c.nStart;
  EXPECT_EQ(FindParamChild(nullptr, 0, 5, 0), -1);
  const SParamTree none{nullptr, 0};
  EXPECT_EQ(FindParamChild(&none, 0, 5, 0), -1);
  // A header count beyond the table is cut to the entries present.
  const std::vector<uint8_t> lying = Table(1000, {{kGroup | 1, 16}, {5, 0}});
  const SParamTree lyingTree{lying.data(), lying.size()};
  EXPECT_EQ(FindParamChild(&lyingTree, 0, 5, 0), 1);
  EXPECT_EQ(FindParamChild(&lyingTree, 0, 6, 0), -1);
}
