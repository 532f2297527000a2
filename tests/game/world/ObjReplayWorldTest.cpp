// The replay's world over the running game reads the replay map's speed actions: action 11 is
// the fast-forward input, action 12 the slow-down input, each held to 0..1.
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/CameraManager.h"
#include "game/input/Orv7Input.h"
#include "game/mission/replay/ReplayData.h"
#include "game/mission/replay/ReplayWorld.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"
#include "game/world/ObjReplayWorld.h"

using namespace ORV;

namespace {

class ObjReplayWorldTest : public ::testing::Test {
protected:
  void SetUp() override { InstallReplayWorld(); }
  void TearDown() override {
    Axes()[11] = Axes()[12] = 0.0f;
    Replay::SetReplayWorld(nullptr);
  }
  static float* Axes() { return ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kReplay].m_afAxis; }
};

}  // namespace

TEST_F(ObjReplayWorldTest, TheSpeedInputsAreTheReplayMapsSpeedActions) {
  struct Case {
    float fAction11, fAction12, fFast, fSlow;
  };
  for (const Case& c : {Case{0.0f, 0.0f, 0.0f, 0.0f}, Case{1.0f, 0.0f, 1.0f, 0.0f}, Case{0.0f, 0.5f, 0.0f, 0.5f},
                        Case{1.5f, -0.5f, 1.0f, 0.0f}, Case{NAN, INFINITY, 0.0f, 0.0f}}) {
    Axes()[11] = c.fAction11;
    Axes()[12] = c.fAction12;
    float fFast = -1.0f, fSlow = -1.0f;
    Replay::GetReplayWorld().GetSpeedInputs(&fFast, &fSlow);
    EXPECT_FLOAT_EQ(fFast, c.fFast) << c.fAction11;
    EXPECT_FLOAT_EQ(fSlow, c.fSlow) << c.fAction12;
  }
}

// A free mission's ring (play-sequence mode 2) takes the machine's free memory beyond the 6 MiB
// kept back, up to 20 MiB; the other modes keep the least ring of 1 MiB.
TEST_F(ObjReplayWorldTest, AFreeMissionsRingGrowsIntoTheFreeMemory) {
  Replay::IReplayWorld& world = Replay::GetReplayWorld();
  const int64_t nFree = world.GetAvailablePhysicalMemory();
  ASSERT_GT(nFree, COrv7ReplayData::kReservedBytes + COrv7ReplayData::kMaxRingBytes)
      << "the machine reports less free memory than a full ring needs";
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nSaved = property.m_nSequenceMode;
  const struct {
    int32_t nMode;
    int64_t nBytes;
  } cases[] = {{2, COrv7ReplayData::kMaxRingBytes}, {1, COrv7ReplayData::kMinRingBytes}};
  for (const auto& c : cases) {
    property.m_nSequenceMode = c.nMode;
    COrv7ReplayData data;
    data.Allocate();
    EXPECT_EQ(data.m_ring.GetCapacity(), c.nBytes / 112) << c.nMode;
    data.Release();
  }
  property.m_nSequenceMode = nSaved;
}

namespace {
int32_t g_nSwitchMode = 0;
int32_t SwitchMode() { return g_nSwitchMode; }
}  // namespace

// The playback's start in a mission with a switchable second aircraft makes the second the player
// and selects the replay camera director; in any other mission it leaves both.
TEST_F(ObjReplayWorldTest, AReplaysStartSwitchesToTheSecondAircraftWhereTheMissionHasOne) {
  COrv7CameraManager::Create();
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(pCameras, nullptr);
  COrv7PlayerSwitchManager& switcher = COrv7PlayerSwitchManager::GetInstance();
  COrv7PlayerSwitchManager::SetShellHooks(&SwitchMode, nullptr);
  // The switch exchanges the set-up record's aircraft and swaps the player's sound banks.
  const SOrv7CurrentSetup setup = GetCurrentSetupRecord();
  const struct {
    int32_t nMode, nActive;
    bool bReplayDirector;
  } cases[] = {{0, 0, false}, {2, 0, false}, {1, 1, true}};
  for (const auto& c : cases) {
    g_nSwitchMode = c.nMode;
    switcher.Setup();
    pCameras->SelectDirector(0);
    Replay::GetReplayWorld().PrepareStart();
    EXPECT_EQ(switcher.GetActiveIndex(), c.nActive) << c.nMode;
    EXPECT_EQ(pCameras->GetCurrentDirector() == &pCameras->m_replayDirector, c.bReplayDirector) << c.nMode;
    switcher.Finish();
  }
  g_nSwitchMode = 0;
  COrv7PlayerSwitchManager::SetShellHooks(nullptr, nullptr);
  COrv7MissionSound::SetActivePlayer(0);
  GetCurrentSetupRecord() = setup;
  COrv7CameraManager::Destroy();
}

// The player's target counts as the DFM target (sampled every frame when near) only while the
// player's DFM part is engaged; no other object does.
TEST_F(ObjReplayWorldTest, ThePlayersTargetIsTheDfmTargetWhileItsDfmPartIsEngaged) {
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjPlayerPlane plane;
  COrv7ObjBase target, other;
  objects.RegisterObj(&plane, 30);
  objects.RegisterObj(&target, 31);
  objects.RegisterObj(&other, 32);
  objects.m_pPlayer = &plane;
  plane.SetTarget(&target);
  const struct {
    uint32_t uDfmFlags;
    bool bTarget;
  } cases[] = {{0u, false}, {0x1u, false}, {0x2u, true}};
  for (const auto& c : cases) {
    plane.m_dfm.m_uFlags = c.uDfmFlags;
    Replay::SReplayObjView v;
    ASSERT_TRUE(Replay::GetReplayWorld().ViewObject(31, &v));
    EXPECT_EQ(v.bDfmTarget, c.bTarget) << c.uDfmFlags;
    ASSERT_TRUE(Replay::GetReplayWorld().ViewObject(32, &v));
    EXPECT_FALSE(v.bDfmTarget) << c.uDfmFlags;
    ASSERT_TRUE(Replay::GetReplayWorld().ViewObject(30, &v));
    EXPECT_FALSE(v.bDfmTarget) << c.uDfmFlags;
  }
  plane.m_dfm.m_uFlags = 0;
  plane.SetTarget(nullptr);
  objects.m_pPlayer = nullptr;
  objects.UnregisterObj(&other, 32);
  objects.UnregisterObj(&target, 31);
  objects.UnregisterObj(&plane, 30);
  SetCurrentObjManager(pWas);
}
