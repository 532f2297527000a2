// The effect placement list's two formats and its passes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/effect/Effect.h"
#include "game/map/EDL.h"

namespace {

struct Entry {
  float x, y, z;
  uint32_t uNumber;
};

// "edlc" data with the version text and per-cell entries.
std::vector<uint8_t> Edlc(const char* pszVersion, const std::vector<std::vector<Entry>>& cells, float wx = 0,
                          float wz = 0) {
  std::vector<uint8_t> v(32 + 16 * 256, 0);
  std::memcpy(v.data(), "edlc", 4);
  std::memcpy(v.data() + 4, pszVersion, 4);
  std::memcpy(&v[12], &wx, 4);
  std::memcpy(&v[16], &wz, 4);
  for (size_t c = 0; c < cells.size(); ++c) {
    const uint32_t head[2] = {static_cast<uint32_t>(cells[c].size()), static_cast<uint32_t>(v.size())};
    std::memcpy(&v[32 + 16 * c], head, 8);
    for (const Entry& e : cells[c]) {
      uint8_t rec[32] = {};
      std::memcpy(rec, &e.x, 4);
      std::memcpy(rec + 4, &e.y, 4);
      std::memcpy(rec + 8, &e.z, 4);
      std::memcpy(rec + 24, &e.uNumber, 4);
      v.insert(v.end(), rec, rec + 32);
    }
  }
  return v;
}

struct Seen {
  int32_t nCell;
  float x, y, z;
  uint32_t uNumber;
};
void Collect(void* p, int32_t nCell, const float* pos, const float*, uint32_t n) {
  static_cast<std::vector<Seen>*>(p)->push_back({nCell, pos[0], pos[1], pos[2], n});
}

}  // namespace

TEST(EDL, CellWidthsOnlyWithVersionOne) {
  ORV::CEDL list;
  std::vector<uint8_t> a = Edlc("0100", {}, 4096, 2048);
  EXPECT_EQ(list.SetData(a.data(), static_cast<uint32_t>(a.size())), 0);
  EXPECT_EQ(list.m_fCellWidthX, 4096.0f);
  EXPECT_EQ(list.m_fCellWidthZ, 2048.0f);
  std::vector<uint8_t> b = Edlc("0000", {}, 4096, 2048);
  EXPECT_EQ(list.SetData(b.data(), static_cast<uint32_t>(b.size())), 0);
  EXPECT_EQ(list.m_fCellWidthX, 8192.0f);
  EXPECT_EQ(list.m_fCellWidthZ, 8192.0f);
  float x, z;
  list.GetCellCentre(17, &x, &z);
  EXPECT_EQ(x, (1 - 8 + 0.5f) * 8192.0f);
  EXPECT_EQ(z, (1 - 8 + 0.5f) * 8192.0f);
  std::vector<uint8_t> old(16 * 256, 0);
  EXPECT_NE(list.SetData(old.data(), static_cast<uint32_t>(old.size())), 0);
  EXPECT_EQ(list.m_pEdlc, nullptr);
  EXPECT_EQ(list.m_pOld, old.data());
  list.Clear();
  EXPECT_EQ(list.m_pOld, nullptr);
}

TEST(EDL, TheCountPassSetsThePlacedEffectCapacityToTheLargestCount) {
  ORV::CEDL list;
  std::vector<uint8_t> d = Edlc("0000", {{{1, 2, 3, 7}, {0, 0, 0, 3}}, {}, {{0, 0, 0, 7}, {0, 0, 0, 7}, {0, 0, 0, 3}}});
  ASSERT_EQ(list.SetData(d.data(), static_cast<uint32_t>(d.size())), 0);
  CEffect::SetPlacedEffectCapacity(0);
  const int32_t nBefore = CEffect::GetRequestCount();
  list.Start(1);
  EXPECT_EQ(CEffect::GetPlacedEffectCapacity(), 3);
  EXPECT_EQ(CEffect::GetRequestCount(), nBefore + 5);
  std::vector<Seen> seen;
  list.ForEachEntry(&Collect, &seen);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].nCell, 0);
  EXPECT_EQ(seen[0].y, 2.0f);
  EXPECT_EQ(seen[2].nCell, 2);
}

TEST(EDL, EmptyNegativeAndOutOfRangeCellsAreSkipped) {
  // Older format: cell 0 count -2, cell 1 one entry, cell 2 an entry list past the end.
  std::vector<uint8_t> v(16 * 256 + 16, 0);
  const int32_t head[3][2] = {{-2, 4096}, {1, 16 * 256}, {1, 0x7FFFFFF0}};
  for (int c = 0; c < 3; ++c) std::memcpy(&v[16 * c], head[c], 8);
  const uint32_t uNumber = 9;
  std::memcpy(&v[16 * 256 + 12], &uNumber, 4);
  ORV::CEDL list;
  EXPECT_NE(list.SetData(v.data(), static_cast<uint32_t>(v.size())), 0);
  std::vector<Seen> seen;
  list.ForEachEntry(&Collect, &seen);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].nCell, 1);
  EXPECT_EQ(seen[0].uNumber, 9u);
  // The older format has no count pass.
  CEffect::SetPlacedEffectCapacity(-5);
  list.Start(0);
  EXPECT_EQ(CEffect::GetPlacedEffectCapacity(), -5);
  // Data cut inside the cell table keeps only the cells that fit.
  ORV::CEDL cut;
  cut.SetData(v.data(), 16 * 2);
  seen.clear();
  cut.ForEachEntry(&Collect, &seen);
  EXPECT_TRUE(seen.empty());
}
