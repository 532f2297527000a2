// The aircraft change control and the releaser's object lists, against the real object managers
// and the least forms of the online, unit and mission services.
#include "game/resource/AircraftChangeControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "core/NameHash.h"
#include "game/flight/UnitAircraftMaker.h"
#include "game/object/UnitAircraftObject.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

constexpr uint32_t kAircraft = 0x00050002;  // base 5, variant 2
constexpr int32_t kPeer = 3;

// Knows one aircraft, whose six packages are 0x500 to 0x505.
class FakeAircraftInformation : public COrv7AircraftInformation {
public:
  bool Exists(uint32_t uId) const override { return uId == kAircraft; }
  uint32_t GetResourceHash(uint32_t uId, int32_t n) const override {
    return uId == kAircraft && n >= 0 && n < 6 ? 0x500u + static_cast<uint32_t>(n) : 0u;
  }
};

SOrv7AircraftChangeRecord Change(uint32_t uAircraft, int32_t nPlayer, uint8_t uColor = 0) {
  SOrv7AircraftChangeRecord c{};
  c.uAircraftId = uAircraft;
  c.nArmsId = 7;
  std::memset(c.abColor, uColor, sizeof(c.abColor));
  c.nSessionPlayer = nPlayer;
  return c;
}

class AircraftChangeControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (int n = 1; n <= 16; ++n) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", n);
      root.MakeGroup(sz);
    }
    for (const char* psz : {"ColorCustomizeInit1", "ColorCustomizeInit2"}) root.MakeGroup(psz);
    g_pMissionManager = &mission;
    manager = GetObjManager(0);
    SetCurrentObjManager(manager);
    manager->m_apMembers[kPeer] = &member;
    member.m_nObjId = 100;
    member.m_nUnitId = 12;
    member.m_nMemberIndex = 0;
    SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(kPeer);
    p->nPresent = 1;
    p->nBaseNumber = 5;
    p->nVariant = 2;
    CGlobalTimer::GetInstance().m_fFrameDelta = 1.0f;
  }
  void TearDown() override {
    changes.Clear();
    loader.CancelAll(false);
    manager->m_apMembers[kPeer] = nullptr;
    SetCurrentObjManager(nullptr);
    g_pMissionManager = nullptr;
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7AircraftInformation::SetInstance(nullptr);
    COrv7NetworkError::Destroy();
    COrv7Property::GetInstance() = COrv7Property{};
    CGlobalTimer::GetInstance().m_fFrameDelta = 0.0f;
    COrv7ResourceManager::GetRoot().ClearGroup(false);
  }
  void Add(const SOrv7AircraftChangeRecord& c, bool bRelease) { changes.AddChange(&c, bRelease); }
  // An aircraft object of the peer registered in the member's slot; the releaser destroys it.
  COrv7ObjBase* PlaceOldObject() {
    COrv7ObjBase* pObj = new COrv7ObjBase();
    EXPECT_EQ(manager->RegisterObj(pObj, 100), 100);
    return pObj;
  }

  IOrv7GameResource& res = GetGameResource();
  COrv7AircraftChangeControl& changes = *GetGameResource().GetAircraftChangeControl();
  COrv7GameResourceLoader& loader = *GetGameResource().GetLoader();
  COrv7MissionManager mission;
  COrv7ObjManager* manager = nullptr;
  COrv7ObjBase member;
};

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

namespace {
int32_t g_nRefreshes = 0;
bool g_bRefreshReload = false;
void CountRefresh(bool bReload) {
  ++g_nRefreshes;
  g_bRefreshReload = bReload;
}
}  // namespace

// The local player's changed aircraft: the set-up written, the flight library's player object made
// in the old slot, the framework's aircraft refresh asked for and the controller named from the
// session record.
TEST_F(AircraftChangeControlTest, ALocalChangeSpawnsThePlayerAircraftAndNamesItsController) {
  ASSERT_EQ(COrv7NetGame::GetOwnPlayerNo(), 0);
  SetUnitAircraftMaker(&MakeFlightUnitAircraft);
  COrv7PlayerSwitchManager::SetShellHooks(nullptr, &CountRefresh);
  COrv7Unit unit;
  COrv7UnitManager::GetInstance().SetUnit(12, &unit);
  SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetRecord(0);
  p->nPresent = 1;
  p->nBaseNumber = 5;
  SOrv7AircraftChangeEntry e{};
  e.nUnit = 12;
  e.nSlot = 101;
  e.change = Change(kAircraft, 0, 3);
  g_nRefreshes = 0;
  changes.SpawnChangedAircraft(e);
  COrv7ObjBase* pObj = manager->GetObj(101);
  ASSERT_NE(pObj, nullptr);
  EXPECT_TRUE(pObj->IsPlayer());
  EXPECT_EQ(pObj->m_nUnitId, 12);
  EXPECT_EQ(pObj->m_uControllerNameKey, CalcCrc32("CONT_PLAYER_5"));
  EXPECT_EQ(g_nRefreshes, 1);
  EXPECT_TRUE(g_bRefreshReload);
  EXPECT_EQ(SaveData::GetCurrentPlayerSetup().m_nAircraftId, static_cast<int32_t>(kAircraft));
  manager->UnregisterObj(pObj, 101);
  DestroyObj(pObj);
  COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
  COrv7PlayerSwitchManager::SetShellHooks(nullptr, nullptr);
  SetUnitAircraftMaker(nullptr);
}
