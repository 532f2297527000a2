// The parameter pool's defaults, load and held handles; the reserve table's reservations and
// their follow-up series.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effector/EffectRandom.h"
#include "effector/ParameterPool.h"

namespace {

using Effector::CParameterPool;
using Effector::CReserveTable;
using Effector::SReserveSource;

struct SStart {
  int32_t nEvent, nNumber;
  float x, y, z;
  int32_t nType;
};
std::vector<SStart> g_starts;
std::vector<int32_t> g_kills;

// Keeps the event, number, type and the first three position components; the matrix is ignored.
void RecordStart(int32_t nEvent, int32_t nNumber, const float (*)[4], const float afAt[4], int32_t nType) {
  g_starts.push_back({nEvent, nNumber, afAt[0], afAt[1], afAt[2], nType});
}
int32_t RecordKill(int32_t h) {
  g_kills.push_back(h);
  return 0;
}

// Both callbacks are static and write to globals, so the constructor empties the globals and
// installs the recorders, and the destructor removes them before the next test.
struct ReserveFixture : ::testing::Test {
  ReserveFixture() : table(&pool) {
    g_starts.clear();
    g_kills.clear();
    CReserveTable::SetStartFunction(&RecordStart);
    CParameterPool::SetKillFunction(&RecordKill);
    Effector::EffectRandom::Get().Init();
  }
  ~ReserveFixture() override {
    CReserveTable::SetStartFunction(nullptr);
    CParameterPool::SetKillFunction(nullptr);
  }
  static SReserveSource Weapon(int32_t nOwnerKind = 1) {
    SReserveSource s{};
    for (int i = 0; i < 3; ++i) s.afRotation[i][i] = 1.0f;
    s.afPosition[0] = 1000.0f;
    s.afPosition[1] = 200.0f;
    s.afPosition[2] = -3000.0f;
    s.afPosition[3] = 1.0f;
    s.nWeaponType = 77;
    s.nOwnerKind = nOwnerKind;
    return s;
  }
  // Must stay declared before table, which takes its address on construction and is destroyed
  // first.
  CParameterPool pool;
  CReserveTable table;
};

TEST_F(ReserveFixture, DefaultsStartTenFollowUpsEveryTwentiethOfASecondAroundTheWeapon) {
  ASSERT_TRUE(table.ReserveByNumber(24, Weapon()));
  EXPECT_TRUE(g_starts.empty());
  table.Update(0.01f);  // the first at the next update
  ASSERT_EQ(g_starts.size(), 1u);
  // The time adds up across updates: 0.01 + 0.035 = 0.045 is short of the 0.05 interval, and the
  // next 0.01 makes 0.055, which starts the second.
  table.Update(0.035f);  // 0.045: not yet 0.05
  EXPECT_EQ(g_starts.size(), 1u);
  table.Update(0.01f);
  EXPECT_EQ(g_starts.size(), 2u);
  // One more second leaves ample time for the remaining eight starts, which need about 0.4 s, so a
  // count of exactly 10 shows that the limit ended the series.
  for (int i = 0; i < 60; ++i) table.Update(1.0f / 60.0f);
  ASSERT_EQ(g_starts.size(), 10u);
  // Only x and z are scattered, by at most 50 either way; y stays at the weapon's height.
  for (const SStart& s : g_starts) {
    EXPECT_EQ(s.nEvent, -1);
    EXPECT_EQ(s.nNumber, 24);
    EXPECT_EQ(s.nType, 77);
    EXPECT_LE(std::fabs(s.x - 1000.0f), 50.0f);
    EXPECT_LE(std::fabs(s.z + 3000.0f), 50.0f);
    EXPECT_FLOAT_EQ(s.y, 200.0f);
  }
  EXPECT_EQ(table.GetSlot(0).pParameters, nullptr);  // the series is complete: free again
}

TEST_F(ReserveFixture, OnlyTheirNumbersAndEventsReserveAndASixthIsIgnored) {
  EXPECT_FALSE(table.ReserveByNumber(22, Weapon()));
  EXPECT_FALSE(table.ReserveByNumber(26, Weapon()));
  EXPECT_FALSE(table.ReserveByEvent(1, Weapon()));
  EXPECT_FALSE(table.ReserveByEvent(-1, Weapon()));
  EXPECT_FALSE(table.ReserveByEvent(5, Weapon()));
  // Kind 5 with event 3 uses row 3 * 2 + 1 = 7. The slot points into the pool's row instead of
  // copying it, so the pool must outlive the reservation.
  pool.afFollowUp[3 * 2 + 1][0] = 7.0f;  // player gunner (kind 5), event 3
  pool.aFollowUpLimit[3 * 2 + 1] = 4;
  ASSERT_TRUE(table.ReserveByEvent(3, Weapon(5)));
  EXPECT_EQ(table.GetSlot(0).pParameters, pool.afFollowUp[7]);
  EXPECT_EQ(table.GetSlot(0).nLimit, 4);
  EXPECT_EQ(table.GetSlot(0).nEventKind, 3);
  EXPECT_EQ(table.GetSlot(0).nEffectNumber, -1);
  // The event reservation already holds one slot, so these four fill the table and the next call
  // is refused without replacing an entry.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(table.ReserveByNumber(23, Weapon()));
  EXPECT_FALSE(table.ReserveByNumber(25, Weapon()));
  for (int i = 0; i < CReserveTable::kSlots; ++i) EXPECT_NE(table.GetSlot(i).nEffectNumber, 25);
  table.Clear();
  for (int i = 0; i < CReserveTable::kSlots; ++i) EXPECT_EQ(table.GetSlot(i).pParameters, nullptr);
}

TEST_F(ReserveFixture, ATinyIntervalStartsNothingAndStaysReserved) {
  std::vector<uint8_t> block(CParameterPool::kLoadBytes, 0);
  // Starting from the pool's current values means that only the intervals differ after the load.
  std::memcpy(block.data(), pool.aFollowUpLimit, block.size());
  auto* pPairs = reinterpret_cast<float*>(block.data() + 132);
  // Each row is a pair of floats with the interval second, so row 0's interval lies at byte 132 +
  // 4 = 136.
  for (int r = 0; r < CParameterPool::kRows; ++r) pPairs[2 * r + 1] = 0.005f;
  // A block one byte short is rejected whole, and the default interval of 0.05 remains.
  EXPECT_FALSE(pool.Load(block.data(), block.size() - 1));
  EXPECT_FLOAT_EQ(pool.afFollowUp[0][1], 0.05f);
  ASSERT_TRUE(pool.Load(block.data(), block.size()));
  EXPECT_FLOAT_EQ(pool.afFollowUp[0][1], 0.005f);
  EXPECT_FLOAT_EQ(pool.afTail[1], 0.9f);  // past the loaded fields
  ASSERT_TRUE(table.ReserveByNumber(23, Weapon()));
  // Two seconds pass without a start. The series therefore never reaches its limit, and the slot
  // stays taken.
  for (int i = 0; i < 120; ++i) table.Update(1.0f / 60.0f);
  EXPECT_TRUE(g_starts.empty());
  EXPECT_NE(table.GetSlot(0).pParameters, nullptr);
}

TEST_F(ReserveFixture, HeldHandlesAreKilledOnce) {
  pool.StopHeldEffects();
  EXPECT_TRUE(g_kills.empty());
  pool.anHeld[1] = 42;
  pool.StopHeldEffects();
  ASSERT_EQ(g_kills.size(), 1u);
  EXPECT_EQ(g_kills[0], 42);
  // The handle becomes -1 once killed, which is why the second stop finds nothing to kill.
  EXPECT_EQ(pool.anHeld[1], -1);
  pool.StopHeldEffects();
  EXPECT_EQ(g_kills.size(), 1u);
}

}  // namespace
