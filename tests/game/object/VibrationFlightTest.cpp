// The vibration's continuous rows over a real player plane: what they read of its flight engine
// (the boost, brake, stall and drift readings) comes from the engine's own values.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "game/flight/FlightEnginePlayer.h"
#include "game/mission/MissionManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/Vibration.h"
#include "game/object/core/ObjManager.h"

using namespace ORV;

namespace {

// One curve set of one unit; patterns 0, 1, 2, 3 and 6 loop it.
std::vector<int32_t> RowBlob() {
  return {1, 1, 0, 1, 0, 8, 5, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 2, 0, 1, 0, 0, 3, 0, 1, 0, 0, 6, 0, 1, 0, 0, 0};
}

class VibrationFlightTest : public ::testing::Test {
protected:
  void SetUp() override {
    const std::vector<int32_t> blob = RowBlob();
    ASSERT_TRUE(v.LoadPatterns(blob.data(), blob.size() * 4));
    mission.GetMissionState()->m_nPhase = 2;
    g_pMissionManager = &mission;
    SetCurrentObjManager(manager.get());
    manager->SetPlayer(plane.get());
  }
  void TearDown() override {
    manager->SetPlayer(nullptr);
    SetCurrentObjManager(nullptr);
    g_pMissionManager = nullptr;
  }
  bool Playing(int32_t nPattern) const {
    for (int32_t i = 0; i < COrv7VibrationManager::kChannelCount; ++i)
      if (v.m_pChannels[i].m_bPlaying && v.m_anChannelPattern[i] == nPattern) return true;
    return false;
  }
  COrv6FlightEnginePlayer& Engine() { return *dynamic_cast<COrv6FlightEnginePlayer*>(plane->m_pFlightEngine); }

  COrv7VibrationManager v;
  COrv7MissionManager mission;
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
};

TEST_F(VibrationFlightTest, TheRowsFollowThePlanesFlightEngine) {
  ASSERT_NE(plane->GetFlightEngine(), nullptr);
  v.Update(1.0f / 60.0f);
  for (int32_t n : {0, 1, 2, 3, 6}) EXPECT_FALSE(Playing(n)) << n;
  COrv6FlightEnginePlayer& e = Engine();
  const struct {
    int32_t nPattern;
    void (*pfnSet)(COrv6FlightEnginePlayer&);
  } rows[] = {
      {1, [](COrv6FlightEnginePlayer& x) { x.m_hasAfterburner = true, x.m_netThrottle = 0.5f, x.m_afterburner = 1.0f; }},
      {2, [](COrv6FlightEnginePlayer& x) { x.m_buffet = 0.3f; }},
      {3, [](COrv6FlightEnginePlayer& x) { x.m_stall = 1.0f; }},
      {6, [](COrv6FlightEnginePlayer& x) { x.m_flags |= COrv6FlightEnginePlayer::kDrifting; }},
  };
  for (const auto& r : rows) {
    r.pfnSet(e);
    v.Update(1.0f / 60.0f);
    EXPECT_TRUE(Playing(r.nPattern)) << r.nPattern;
  }
  // Without the capability the boost row stops.
  e.m_hasAfterburner = false;
  v.Update(1.0f / 60.0f);
  EXPECT_FALSE(Playing(1));
}

// An explosion near the plane plays pattern 15 while its DFM player part attacks or plays a
// manoeuvre (the player is engaged), 14 while it chases, 13 otherwise.
TEST(VibrationFlightExplosionTest, AnEngagedDogfightTakesItsOwnExplosionPattern) {
  const std::vector<int32_t> blob = {1, 1, 0, 1, 0, 8, 3, 13, 0, 1, 0, 0, 14, 0, 1, 0, 0, 15, 0, 1, 0, 0, 0};
  COrv7VibrationManager v;
  ASSERT_TRUE(v.LoadPatterns(blob.data(), blob.size() * 4));
  auto manager = std::make_unique<COrv7ObjManager>();
  auto plane = std::make_unique<COrv7ObjPlayerPlane>();
  SetCurrentObjManager(manager.get());
  manager->SetPlayer(plane.get());
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  const struct {
    uint32_t uDfmFlags;
    int32_t nPattern;
  } cases[] = {{0u, 13}, {COrv7Obj_Dfm::kAttack, 15}, {COrv7Obj_Dfm::kManeuver, 15}, {COrv7Obj_Dfm::kChase, 14}};
  for (const auto& c : cases) {
    v.StopAll();
    plane->m_dfm.m_uFlags = c.uDfmFlags;
    v.OnExplosion(6, origin);
    int32_t nPlaying = -1;
    for (int32_t i = 0; i < COrv7VibrationManager::kChannelCount; ++i)
      if (v.m_pChannels[i].m_bPlaying) nPlaying = v.m_anChannelPattern[i];
    EXPECT_EQ(nPlaying, c.nPattern) << std::hex << c.uDfmFlags;
  }
  manager->SetPlayer(nullptr);
  SetCurrentObjManager(nullptr);
}

}  // namespace
