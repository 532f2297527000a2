// Two AI aircraft and the player on the online host with the real DFM manager: the aircraft own
// their DFM components, the arbitration grants a chase, the mission's DFM events end it through
// the arbitration's hooks, and a chaser beyond the pursuer limit is held.
#include <gtest/gtest.h>

#include <memory>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/DFM.h"
#include "game/flight/DfmArbitration.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/OnlineDfm.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/mission/MissionDfmEvent.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

using namespace ORV;

namespace {

// The local player's aircraft: an AI aircraft class flown as the player.
class PlayerCraft : public COrv7ObjAircraftNpc2 {
public:
  bool IsPlayer() const override { return true; }
};

class DfmArbitrationChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCurrentObjManager(&objects);
    CreateMissionManager();
    COrv7PlayMode::Set(true, true, true);
    COrv7PlayMode::SetHost(true);
    COrv7MissionOnline::GetLoopback().clear();
    CreateDfm();
    ASSERT_NE(g_pDfm, nullptr);
    g_pDfm->Start();
    COrv7ObjBase* apAll[] = {&player, &ai[0], &ai[1], &ai[2]};
    for (int32_t i = 0; i < 4; ++i) {
      COrv7ObjBase* p = apAll[i];
      p->m_nCategory = kObjCategoryAircraft;
      p->m_uState = COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
      p->m_current.m_mtxRotation.SetIdentity();
      p->m_next = p->m_current;
      ASSERT_EQ(objects.RegisterObj(p, 10 + i), 10 + i);
    }
    objects.SetPlayer(&player);
    // The AI aircraft fly on auto-pilot: the arbitration takes them as free bots.
    for (COrv7ObjAircraftNpc2& a : ai) a.m_attribute.m_uControl |= 0x1u;
    At(100.0f);
  }
  void TearDown() override {
    objects.SetPlayer(nullptr);
    for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&player), static_cast<COrv7ObjBase*>(&ai[0]),
                            static_cast<COrv7ObjBase*>(&ai[1]), static_cast<COrv7ObjBase*>(&ai[2])})
      objects.UnregisterObj(p, p->m_nObjId);
    DestroyDfm();
    DeleteMissionManager();
    COrv7PlayMode::SetHost(false);
    COrv7PlayMode::Set(true, true, false);
    COrv7MissionOnline::GetLoopback().clear();
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  // A chase request (kind 7, or its renewal 15) of the aircraft at the player, posted as the host
  // posts its own.
  void RequestChase(COrv7ObjBase* pFrom, uint8_t uKind = 7) {
    SDfmData d;
    d.hRequester.Set(pFrom);
    d.hTarget.Set(&player);
    d.uKind = uKind;
    d.fRequestTime = g_pMissionManager->m_fMissionTime;
    g_pDfm->m_arbitration.PostRequest(d, d.fRequestTime, 0);
  }
  const COrv7DFM_Arbitration::SRecord* RecordOf(const COrv7ObjBase* p) const {
    for (const COrv7DFM_Arbitration::SRecord& r : g_pDfm->m_arbitration.m_freeBot)
      if (r.nState != 0 && r.hRequester.Get() == p) return &r;
    return nullptr;
  }

  COrv7ObjManager objects;
  PlayerCraft player;
  COrv7ObjAircraftNpc2 ai[3];
};

TEST_F(DfmArbitrationChainTest, AGrantedChaseEndsThroughTheMissionsDfmEvent) {
  ASSERT_NE(player.GetDfm(), nullptr);
  ASSERT_NE(ai[0].GetDfm(), nullptr);
  RequestChase(&ai[0]);
  ASSERT_NE(RecordOf(&ai[0]), nullptr);
  // Free bots wait out the local delay (1.5 s) before the resolution takes them, renewing the
  // request within its life (1.5 s) meanwhile.
  At(101.0f);
  g_pDfm->Update();
  EXPECT_EQ(RecordOf(&ai[0])->nState, 4);
  RequestChase(&ai[0], 15);
  At(101.6f);
  g_pDfm->Update();
  ASSERT_NE(RecordOf(&ai[0]), nullptr);
  EXPECT_EQ(RecordOf(&ai[0])->nState, 9);
  EXPECT_TRUE(g_pDfm->m_arbitration.IsActive(*RecordOf(&ai[0])));
  // The engagement ends in the aircraft's DFM component: the mission's DFM event frees the grant.
  COrv7MissionDfmEvent::Get().OnDfmEnd(&ai[0], false);
  EXPECT_EQ(RecordOf(&ai[0]), nullptr);
}

TEST_F(DfmArbitrationChainTest, AChaserBeyondThePursuerLimitIsHeld) {
  // Three aircraft already pursue the player: of two new chasers in one frame only one is
  // granted, the other held until a pursuer leaves.
  player.GetDfm()->m_nPursuerCount = 3;
  RequestChase(&ai[0]);
  RequestChase(&ai[1]);
  At(101.0f);
  RequestChase(&ai[0], 15);
  RequestChase(&ai[1], 15);
  At(101.6f);
  g_pDfm->Update();
  ASSERT_NE(RecordOf(&ai[0]), nullptr);
  ASSERT_NE(RecordOf(&ai[1]), nullptr);
  EXPECT_EQ(RecordOf(&ai[0])->nState, 9);
  EXPECT_NE(RecordOf(&ai[1])->nState, 9);
  // The granted aircraft starts its chase of the player: its record is cleared.
  COrv7MissionDfmEvent::Get().OnChaseStart(&ai[0], &player);
  EXPECT_EQ(RecordOf(&ai[0]), nullptr);
}

TEST_F(DfmArbitrationChainTest, AnEvasiveManoeuvreReleasesThePursuersRequest) {
  RequestChase(&ai[2]);
  ASSERT_NE(RecordOf(&ai[2]), nullptr);
  // The player breaks away while ai[2] pursues it: the pursuer's request for it goes.
  player.GetDfm()->m_hPursuer[0].Set(&ai[2]);
  COrv7MissionDfmEvent::Get().OnManeuverStart(&player, 0);
  EXPECT_EQ(RecordOf(&ai[2]), nullptr);
  player.GetDfm()->m_hPursuer[0] = COrv7ObjHandle();
}

}  // namespace
