// The aircraft change control and the releaser's object lists, against the real object managers
// and the least forms of the online, unit and mission services.
#include "game/resource/AircraftChangeControl.h"

#include <gtest/gtest.h>

#include "AircraftChangeFixture.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"

using namespace ORV;

namespace {

using orv_test_aircraft_change::AircraftChangeControlTest;
using orv_test_aircraft_change::Change;
using orv_test_aircraft_change::FakeAircraftInformation;
using orv_test_aircraft_change::kAircraft;
using orv_test_aircraft_change::kPeer;

TEST_F(AircraftChangeControlTest, AColourOnlyChangeAppliesWithoutDestroyingOrLoading) {
  const int32_t nDone = GetAircraftChangeDoneCount();
  Add(Change(kAircraft, kPeer, 9), false);
  ASSERT_EQ(changes.GetCount(), 1);
  EXPECT_EQ(changes.GetEntry(0).nState, 0);
  EXPECT_EQ(changes.GetEntry(0).nSlot, 100);
  EXPECT_EQ(changes.GetEntry(0).nUnit, 12);
  res.Update();
  EXPECT_TRUE(changes.IsIdle());
  EXPECT_EQ(loader.GetEntryCount(), 0);
  EXPECT_EQ(res.GetReleaser()->GetObjectCount(), 0);
  EXPECT_EQ(GetAircraftChangeDoneCount(), nDone + 1);
  EXPECT_EQ(COrv7OnlineGameInfo::GetInstance().GetPlayer(kPeer)->abColor[27], 9);
}

TEST_F(AircraftChangeControlTest, WhatMakesAChangeColourOnly) {
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(kPeer);
  const struct {
    uint32_t uAircraft;
    bool bRelease;
    int32_t nCustomize;
    uint8_t uRecordColor;
    int32_t nState;
  } cases[] = {{kAircraft, false, 0, 1, 0},  {kAircraft, false, 1, 0, 0}, {kAircraft, false, 1, 1, 1},
               {0x00060002, false, 0, 0, 1}, {kAircraft, true, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    p->nCustomize = c.nCustomize;
    std::memset(p->auColor, c.uRecordColor, sizeof(p->auColor));
    Add(Change(c.uAircraft, kPeer, 0), c.bRelease);
    ASSERT_EQ(changes.GetCount(), 1);
    EXPECT_EQ(changes.GetEntry(0).nState, c.nState);
    changes.Clear();
  }
}

TEST_F(AircraftChangeControlTest, BadOrBlockedChangesAreDropped) {
  // Player indices outside 0-15 are dropped whole (they would pick a record and a member).
  for (int32_t n : {-1, 16, 0x7FFFFFFF, static_cast<int32_t>(0x80000000)}) {
    SCOPED_TRACE(n);
    Add(Change(kAircraft, n), true);
    EXPECT_EQ(changes.GetCount(), 0);
  }
  Add(Change(kAircraft, 4), true);  // no member entry for player 4
  EXPECT_EQ(changes.GetCount(), 0);
  mission.m_state.m_nPhase = 8;
  Add(Change(kAircraft, kPeer), true);
  EXPECT_EQ(changes.GetCount(), 0);
  mission.m_state.m_nPhase = 2;
  COrv7OnlineBattleControl battle;
  battle.m_bEnded = true;
  mission.m_state.m_pOnlineBattle = &battle;
  Add(Change(kAircraft, kPeer), true);
  EXPECT_EQ(changes.GetCount(), 0);
  mission.m_state.m_pOnlineBattle = nullptr;
  for (int i = 0; i < 40; ++i) Add(Change(kAircraft, kPeer), true);
  EXPECT_EQ(changes.GetCount(), 32);
  // Without a mission state every change goes.
  g_pMissionManager = nullptr;
  Add(Change(kAircraft, kPeer), true);
  EXPECT_EQ(changes.GetCount(), 32);
  res.Update();
  EXPECT_TRUE(changes.IsIdle());
}

TEST_F(AircraftChangeControlTest, AChangeWhoseOldObjectIsGoneCompletesAtOnce) {
  const int32_t nDone = GetAircraftChangeDoneCount();
  Add(Change(kAircraft, kPeer), true);
  Add(Change(kAircraft, kPeer), true);
  EXPECT_TRUE(changes.HasNoLocalChange());
  res.Update();  // both: the first is removed, so the second is processed in the same call
  EXPECT_TRUE(changes.IsIdle());
  EXPECT_EQ(GetAircraftChangeDoneCount(), nDone + 2);
}

// A finished change is the mission hub's change end, reported by the local player: the hub sends
// the change end to every member and confirms it to the respawn part (member * 16 + sender).
TEST_F(AircraftChangeControlTest, AFinishedChangeIsTheHubsChangeEndSentByTheLocalPlayer) {
  COrv7MissionEvent::Create();
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  s.Clear();
  s.m_nOwnPlayerNo = COrv7NetGame::GetOwnPlayerNo();
  using S = COrv7MissionEventServices;
  Add(Change(kAircraft, kPeer), true);
  res.Update();
  ASSERT_TRUE(changes.IsIdle());
  EXPECT_EQ(s.CountPackets(30), 1);
  ASSERT_EQ(s.CountCalls(S::kCallRespawnConfirm), 1);
  for (const S::Call& c : s.m_calls)
    if (c.nCall == S::kCallRespawnConfirm) {
      EXPECT_EQ(c.nValue, kPeer * 16 + s.m_nOwnPlayerNo);
    }
  COrv7MissionEvent::Destroy();
  s.Clear();
}

// An unknown aircraft ends as a failed load: network error 6, the change removed.
TEST_F(AircraftChangeControlTest, AFailedLoadReportsNetworkError6) {
  PlaceOldObject();
  Add(Change(0x00990001, kPeer), true);
  res.Update();  // state 1: the old object is queued for destruction
  EXPECT_EQ(changes.GetEntry(0).nState, 2);
  EXPECT_EQ(manager->GetObj(100), nullptr);
  EXPECT_EQ(res.GetReleaser()->GetObjectCount(), 1);
  res.Update();  // destroyed; the releaser holds no player object of the peer
  EXPECT_EQ(res.GetReleaser()->GetObjectCount(), 0);
  EXPECT_EQ(changes.GetEntry(0).nState, 3);
  res.Update();  // requested: both ids are 0
  ASSERT_EQ(changes.GetEntry(0).nState, 4);
  EXPECT_EQ(COrv7NetworkError::GetInstance(), nullptr);
  res.Update();
  EXPECT_TRUE(changes.IsIdle());
  ASSERT_NE(COrv7NetworkError::GetInstance(), nullptr);
  EXPECT_TRUE(COrv7NetworkError::GetInstance()->IsQueued(6));
  EXPECT_EQ(loader.GetRequestState(8), 2);  // its flagged entries wait for a cancel
  EXPECT_EQ(loader.CancelAircraftChangeLoads(), 1);
  EXPECT_EQ(loader.GetEntryCount(), 0);
}

TEST_F(AircraftChangeControlTest, ASlowLoadIsReportedOnceAfterThirtySeconds) {
  FakeAircraftInformation info;
  COrv7AircraftInformation::SetInstance(&info);
  PlaceOldObject();
  Add(Change(kAircraft, kPeer), true);
  res.Update();
  res.Update();
  res.Update();  // requested: the other-player packages 0x503 and 0x504, colour 0x505
  ASSERT_EQ(changes.GetEntry(0).nState, 4);
  ASSERT_EQ(loader.GetEntryCount(), 2);
  EXPECT_EQ(loader.GetEntry(0).uSource, 0x503u);
  EXPECT_EQ(loader.GetEntry(1).uSource, 0x504u);
  EXPECT_EQ(loader.GetEntry(0).nGroupKind, res.GetPlayerGroupKind(kPeer));
  EXPECT_EQ(loader.GetColorCustomizeLoader().GetJob(0).uColorId, 0x505u);
  COrv7ResourceManager::GetRoot().CancelLoads();  // no package file: keep them loading
  const int32_t nNotices = COrv7NetGame::GetSlowLoadNotices();
  for (int i = 0; i < 30; ++i) res.Update();  // 30 s: not past 30 yet
  EXPECT_EQ(COrv7NetGame::GetSlowLoadNotices(), nNotices);
  res.Update();
  EXPECT_EQ(COrv7NetGame::GetSlowLoadNotices(), nNotices + 1);
  for (int i = 0; i < 20; ++i) res.Update();
  EXPECT_EQ(COrv7NetGame::GetSlowLoadNotices(), nNotices + 1);
  EXPECT_EQ(changes.GetEntry(0).nState, 4);
}

// The local player's colour-only change goes into the current player set-up as well.
TEST_F(AircraftChangeControlTest, ALocalChangeWritesThePlayerSetup) {
  manager->m_apMembers[0] = &member;
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(0);
  p->nPresent = 1;
  p->nBaseNumber = 5;
  p->nVariant = 2;
  Add(Change(kAircraft, 0, 4), false);
  EXPECT_FALSE(changes.HasNoLocalChange());
  res.Update();
  manager->m_apMembers[0] = nullptr;
  const COrv7SavePropertySelectAircraft& setup = SaveData::GetCurrentPlayerSetup();
  EXPECT_EQ(setup.m_nAircraftId, static_cast<int32_t>(kAircraft));
  EXPECT_EQ(setup.m_nArmsId, 7);
  EXPECT_EQ(setup.m_abCustomize[27], 4);
  EXPECT_EQ(setup.m_abCustomize[28], 0);
}

TEST_F(AircraftChangeControlTest, ReleaserObjectLists) {
  COrv7GameResourceReleaser& releaser = *res.GetReleaser();
  COrv7ObjBase* pObj = PlaceOldObject();
  releaser.QueueObjectDestroy(pObj, 0);
  releaser.QueueObjectDestroy(pObj, 0);  // no longer registered: nothing
  EXPECT_EQ(releaser.GetObjectCount(), 1);
  COrv7ObjBase stranger;
  releaser.QueueObjectDestroy(&stranger, 0);  // not registered anywhere
  EXPECT_EQ(releaser.GetObjectCount(), 1);
  res.Update();
  EXPECT_EQ(releaser.GetObjectCount(), 0);
  // The 257th object queued in one frame is unregistered but not destroyed.
  std::vector<COrv7ObjBase*> objects;
  for (int i = 0; i < COrv7GameResourceReleaser::kObjects + 1; ++i) {
    objects.push_back(new COrv7ObjBase());
    ASSERT_EQ(manager->RegisterObj(objects.back(), 200 + i), 200 + i);
    releaser.QueueObjectDestroy(objects.back(), 0);
  }
  EXPECT_EQ(releaser.GetObjectCount(), COrv7GameResourceReleaser::kObjects);
  EXPECT_EQ(manager->GetObj(200 + COrv7GameResourceReleaser::kObjects), nullptr);
  res.Update();
  delete objects.back();
  releaser.QueueUnitRelease(3);  // no unit exists
  EXPECT_EQ(releaser.GetUnitCount(), 0);
}

TEST(AircraftChangeControlNames, ControllerNameKeyFromTheBaseNumber) {
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(2);
  p->nPresent = 1;
  p->nBaseNumber = 31;
  EXPECT_EQ(COrv7AircraftChangeControl::GetControllerNameKey(2), CalcCrc32("CONT_PLAYER_31"));
  p->nBaseNumber = 0;
  EXPECT_EQ(COrv7AircraftChangeControl::GetControllerNameKey(2), 0u);
  EXPECT_EQ(COrv7AircraftChangeControl::GetControllerNameKey(16), 0u);
  COrv7OnlineGameInfo::GetInstance().Clear();
}

}  // namespace
