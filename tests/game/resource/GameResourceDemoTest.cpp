// The game resource's mission and hangar requests on the demo data folder that tools/demodata
// builds: its mission table (item 1 of the information-table package) and its packages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "MissionTableFixture.h"
#include "file/ContentPack.h"
#include "file/FileManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "core/NameHash.h"
#include "game/mission/RadioManager.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/ResourceWorld.h"
#include "game/mission/MissionManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/object/info/AircraftInformation.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"

using namespace ORV;

namespace {

class GameResourceDemoTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(getcwd(szOldDir, sizeof(szOldDir)), szOldDir);
    ASSERT_EQ(chdir(ORV_DEMO_DATA), 0) << ORV_DEMO_DATA;
    GetDplList().Shutdown();
    FileSystemStart();
    ASSERT_EQ(setup.MountMainPack(600, false), 0);
    COrv7ResourceManager& root = COrv7ResourceManager::GetRoot();
    for (const char* psz : {"Mission", "Dd", "Hangar", "ColorCustomizeInit1", "ColorCustomizeInit2"})
      root.MakeGroup(psz);
    for (int n = 1; n <= 16; ++n) {
      char sz[16];
      std::snprintf(sz, sizeof(sz), "Player%02d", n);
      root.MakeGroup(sz);
    }
    root.MakeGroup("Info");
    COrv7ResourceManager* pInfo = COrv7ResourceManager::FindGroup("Info");
    const ResourceKey uKey = pInfo->RequestDpl(0xE82647A1);
    ASSERT_EQ(Load(*pInfo), 1);
    COrv7ResourceDpl* pTables = static_cast<COrv7ResourceDpl*>(pInfo->FindResource(uKey, false));
    ASSERT_NE(pTables, nullptr);
    CDplPackage* pPackage = pTables->GetPackage();
    ASSERT_GE(pPackage->GetItemCount(), 2u);
    ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(pPackage->GetItemData(1), pPackage->GetItemSize(1)), 0);
    COrv7Property& p = COrv7Property::GetInstance();
    p.m_nSequenceMode = 1;
    p.GetCurrentPlay().nMissionId = 1;
    p.GetCurrentPlay().nMapNumber = COrv7MissionInformation::GetInstance().GetMapId(1);
  }
  void TearDown() override {
    loader.CancelAll(false);
    COrv7MissionInformation::GetInstance().ReleaseTable();
    COrv7ResourceManager::GetRoot().ClearGroup(false);
    COrv7Property::GetInstance() = COrv7Property{};
    COrv7ResourceLoaderDpl::CloseStaleFiles();
    FileSystemStop();
    GetDplList().Shutdown();
    EXPECT_EQ(chdir(szOldDir), 0);
  }
  static int32_t Load(COrv7ResourceManager& g) {
    g.BeginLoad();
    int32_t rc = 0;
    for (int i = 0; i < 5000 && (rc = g.UpdateLoad()) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return rc;
  }
  // Steps the game resource until no entry of the requester is loading (bounded).
  void Settle(int32_t nRequester) {
    for (int i = 0; i < 5000; ++i) {
      res.Update();
      bool bLoading = false;
      for (int32_t n = 0; n < loader.GetEntryCount(); ++n)
        bLoading |= loader.GetEntry(n).nRequester == nRequester && (loader.GetEntry(n).uFlags & 1) == 0;
      if (!bLoading) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  bool IsLoaded(int32_t nKind, uint32_t uDplId) {
    const COrv7Resource* r = res.GetGroup(nKind)->FindResource(MakeDplResourceKey(uDplId), true);
    return r != nullptr && r->IsLoaded();
  }

  char szOldDir[4096] = {};
  CFileDplSetup setup;
  IOrv7GameResource& res = GetGameResource();
  COrv7GameResourceLoader& loader = *GetGameResource().GetLoader();
};

TEST_F(GameResourceDemoTest, TheMissionTableHoldsCampaignMissionOne) {
  COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  // The second is the online room's mission, the third campaign mission 2 (the strike), the fourth
  // the online team room's mission (group 4, number 1) with its own package, the fifth the gunner
  // seat's mission (play type 4) over a package of a gunner-scene key, the sixth the tutorial
  // mission (group 1, number 3) with its own, the seventh the helicopter mission (group 1, number
  // 4) with its own, flown in the demo helicopter (base 5).
  ASSERT_EQ(info.GetRecordCount(), 7);
  EXPECT_EQ(info.FindMissionInGroup(1, 4), 7);
  EXPECT_EQ(info.GetField2C(7), 0x4D534E06u);
  EXPECT_EQ(info.GetDefaultAircraftNumber(7), 5);
  EXPECT_EQ(info.GetPlayType(5), 4);
  EXPECT_EQ(info.GetField2C(5), 0x0F2FD43Bu);
  EXPECT_EQ(info.GetDefaultAircraftNumber(5), 4);
  EXPECT_EQ(info.GetPlayType(1), 0);
  EXPECT_EQ(info.FindMissionInGroup(1, 3), 6);
  EXPECT_EQ(info.GetField2C(6), 0x4D534E05u);
  EXPECT_EQ(info.FindMissionInGroup(4, 1), 4);
  EXPECT_EQ(info.GetField2C(4), 0x4D534E04u);
  EXPECT_EQ(info.GetMapId(4), 3);
  EXPECT_EQ(info.GetCategory(3), 1);
  EXPECT_EQ(info.GetField2C(3), 0x4D534E02u);
  EXPECT_EQ(info.GetMapId(3), 3);
  EXPECT_EQ(info.GetCategory(1), 1);
  EXPECT_EQ(info.GetField2C(1), 0x4D534E01u);
  EXPECT_EQ(info.GetField30(1), 0x4D415031u);
  EXPECT_EQ(info.GetField78(1), 0x4D415032u);
  EXPECT_EQ(info.GetMapId(1), 3);
  EXPECT_EQ(info.GetField34(1), 0);
  EXPECT_EQ(info.GetCutscene1Id(1), 0u);
  EXPECT_FALSE(info.IsFlag0(1));
  EXPECT_FALSE(info.IsFlag8(1));
}

// Everything loads but the aircraft entries: with no aircraft table their ids are 0.
TEST_F(GameResourceDemoTest, MissionAndHangarRequestsLoadAllButTheAircraft) {
  loader.Request(0);
  Settle(0);
  ASSERT_EQ(loader.GetEntryCount(), 2);
  for (int32_t n = 0; n < 2; ++n) {
    EXPECT_EQ(loader.GetEntry(n).nGroupKind, 6);
    EXPECT_EQ(loader.GetEntry(n).uSource, 0u);
  }
  EXPECT_EQ(loader.GetRequestState(0), 2);
  for (uint32_t uId : {0x4D534E01u, 0x4D415031u, 0x4D415032u, 0xD0D2478Cu, 0x32903A97u, 0xB3CA07F1u})
    EXPECT_TRUE(IsLoaded(0, uId)) << std::hex << uId;
  for (uint32_t uList : {13u, 14u, 19u, 75u}) EXPECT_TRUE(IsLoaded(0, GetDplList().GetDplIdByNumber(uList))) << uList;

  loader.Request(6);
  Settle(6);
  EXPECT_EQ(loader.GetRequestState(6), 1);
  for (uint32_t uId : {0x8500BCBCu, 0x458D5857u, 0x5A7008F3u}) EXPECT_TRUE(IsLoaded(5, uId)) << std::hex << uId;
  EXPECT_TRUE(IsLoaded(5, GetDplList().GetDplIdByNumber(10)));
}

// With the demo aircraft table (item 0) attached, the player's aircraft entries name its three
// packages, and the mission request loads them too.
TEST_F(GameResourceDemoTest, TheDemoAircraftTableResolvesThePlayersPackages) {
  COrv7ResourceManager* pInfo = COrv7ResourceManager::FindGroup("Info");
  COrv7ResourceDpl* pTables =
      static_cast<COrv7ResourceDpl*>(pInfo->FindResource(MakeDplResourceKey(0xE82647A1), false));
  ASSERT_NE(pTables, nullptr);
  CDplPackage* pPackage = pTables->GetPackage();
  COrv7AircraftInformation* pAircraft = CreateAircraftInformation(pPackage->GetItemData(0), pPackage->GetItemSize(0));
  // The demo aircraft, the gunner mission's gunship (category 6, a gun seat) and the helicopter
  // mission's helicopter (category 3) with its own packages.
  ASSERT_EQ(pAircraft->GetCount(), 3);
  EXPECT_EQ(pAircraft->GetParam(0x40001, 0), 6);
  EXPECT_EQ(pAircraft->GetParam(0x50001, 0), 3);
  EXPECT_EQ(pAircraft->GetResourceHash(0x50001, 0), 0x41430501u);
  constexpr uint32_t kDemo = 0x30001;
  EXPECT_TRUE(pAircraft->Exists(kDemo));
  EXPECT_TRUE(pAircraft->HasAttribute(kDemo, 0x40));
  EXPECT_EQ(pAircraft->GetWeaponCount(kDemo), 2);
  GetCurrentSetupRecord().anWord[5] = static_cast<int32_t>(kDemo);
  loader.Request(0);
  Settle(0);
  for (uint32_t uId : {0x41430301u, 0x41430302u}) EXPECT_TRUE(IsLoaded(6, uId)) << std::hex << uId;
  EXPECT_NE(loader.GetRequestState(0), 2);
  GetCurrentSetupRecord().anWord[5] = 0;
  DestroyAircraftInformation();
}

// A member who joins the running battle: the loader's change hook loads its airframe (the other
// players' copies of its aircraft's packages) in its own group, and tells the game once they are
// loaded, so its object builds its model. The local player, a member without an aircraft and a
// mission in phase 8 load nothing.
int32_t g_anLoaded[16] = {};
TEST_F(GameResourceDemoTest, AJoinedMembersAirframeLoadsInTheRunningMission) {
  COrv7ResourceManager* pInfo = COrv7ResourceManager::FindGroup("Info");
  CDplPackage* pPackage =
      static_cast<COrv7ResourceDpl*>(pInfo->FindResource(MakeDplResourceKey(0xE82647A1), false))->GetPackage();
  COrv7AircraftInformation* pAircraft = CreateAircraftInformation(pPackage->GetItemData(0), pPackage->GetItemSize(0));
  ASSERT_NE(pAircraft, nullptr);
  COrv7MissionManager mission;
  // What the test set up is put back whatever it ends with.
  struct SRestore {
    ~SRestore() {
      g_pMissionManager = nullptr;
      SetResourceWorldCalls(nullptr);
      COrv7OnlineGameInfo::GetInstance().Clear();
      DestroyAircraftInformation();
    }
  } restore;
  constexpr int32_t kJoiner = 2;
  SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(kJoiner);
  pRecord->nPresent = 1;
  pRecord->nBaseNumber = 3;
  pRecord->nVariant = 1;
  for (int32_t& n : g_anLoaded) n = 0;
  SResourceWorldCalls calls{};
  calls.pfnMemberAircraftLoaded = [](int32_t n) { ++g_anLoaded[n & 15]; };
  SetResourceWorldCalls(&calls);
  g_pMissionManager = &mission;
  const uint32_t uFirst = res.GetPlayerAircraftHashA(kJoiner);
  const uint32_t uSecond = res.GetPlayerAircraftHashB(kJoiner);
  ASSERT_NE(uFirst, 0u);
  EXPECT_EQ(uFirst, pAircraft->GetResourceHash(0x30001, 3));

  mission.GetMissionState()->m_nPhase = 8;
  res.OnMemberAircraftChange(kJoiner);
  mission.GetMissionState()->m_nPhase = 0;
  res.OnMemberAircraftChange(COrv7NetGame::GetOwnPlayerNo());
  res.OnMemberAircraftChange(5);  // no record
  EXPECT_EQ(loader.GetEntryCount(), 0);

  res.OnMemberAircraftChange(kJoiner);
  EXPECT_TRUE(res.IsMemberAircraftLoading(kJoiner));
  Settle(COrv7GameResourceLoader::kRequesterAircraftChange);
  for (int i = 0; i < 5000 && res.IsMemberAircraftLoading(kJoiner); ++i) {
    res.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(res.IsMemberAircraftLoading(kJoiner));
  const int32_t nKind = res.GetPlayerGroupKind(kJoiner);
  EXPECT_TRUE(IsLoaded(nKind, uFirst)) << std::hex << uFirst;
  EXPECT_TRUE(IsLoaded(nKind, uSecond)) << std::hex << uSecond;
  EXPECT_NE(res.FindPlayerAircraftPackageByPlayerA(kJoiner), nullptr);
  EXPECT_EQ(g_anLoaded[kJoiner], 1);
  for (int i = 0; i < 3; ++i) res.Update();
  EXPECT_EQ(g_anLoaded[kJoiner], 1);
  int32_t nOthers = 0;
  for (int32_t n = 0; n < 16; ++n) nOthers += n == kJoiner ? 0 : g_anLoaded[n];
  EXPECT_EQ(nOthers, 0);
}

// A mission-table id that the DPL list lacks fails its requester.
TEST_F(GameResourceDemoTest, AnIdTheDplListLacksFailsTheRequester) {
  std::vector<uint8_t> table = fixture::BuildMissionTable(
      {{.nId = 1, .nCategory = 1, .uDpl = 0x4D534E01, .uMap1 = 0x4D415031, .uMap2 = 0x0BADF00D}});
  ASSERT_EQ(COrv7MissionInformation::GetInstance().SetTable(table.data(), table.size()), 0);
  loader.Request(1);
  Settle(1);
  EXPECT_EQ(loader.GetRequestState(1), 2);
  COrv7MissionInformation::GetInstance().ReleaseTable();
}

}  // namespace

// Mission 1's radio set (item 21) and talker table (item 25), written by tools/demodata from
// radio.txt, load as set 1 of the radio manager and its scan queues the lines whose conditions
// hold, the priority line first.
TEST_F(GameResourceDemoTest, TheDemoRadioSetLoadsAndScans) {
  COrv7ResourceManager* pInfo = COrv7ResourceManager::FindGroup("Info");
  const ResourceKey uKey = pInfo->RequestDpl(0x4D534E01);
  ASSERT_EQ(Load(*pInfo), 1);
  COrv7ResourceDpl* pMission = static_cast<COrv7ResourceDpl*>(pInfo->FindResource(uKey, false));
  ASSERT_NE(pMission, nullptr);
  CDplPackage* pPackage = pMission->GetPackage();
  ASSERT_GE(pPackage->GetItemCount(), 26u);
  COrv7RadioManager radio;
  radio.m_pfnRandom = [](uint32_t) -> uint32_t { return 0; };
  ASSERT_TRUE(radio.LoadScriptSet(static_cast<const uint8_t*>(pPackage->GetItemData(21)), pPackage->GetItemSize(21), 1));
  ASSERT_TRUE(radio.LoadTalkerTable(static_cast<const uint8_t*>(pPackage->GetItemData(25)), pPackage->GetItemSize(25)));
  EXPECT_EQ(radio.Set(1).LineCount(), 5u);
  SRadioTalkerEntry e;
  ASSERT_TRUE(radio.m_talkers.Find(0, 0, CalcCrc32("Player"), 0, e));
  EXPECT_EQ(e.textKey, 201);
  radio.ScanSet(1, false);
  std::vector<uint16_t> queued;
  for (const SRadioQueueNode* p = radio.QueueHead(); p != nullptr; p = p->pNext) queued.push_back(p->pLine->index);
  // Line 1 (the priority line) is queued by the priority pass; line 2 leads the wingman group
  // (the roll picks it), line 4 never holds.
  EXPECT_EQ(queued, (std::vector<uint16_t>{1, 0, 2}));
  EXPECT_EQ(radio.Set(1).Line(1)->name, CalcCrc32("demo_radio_tower"));
  radio.ReleaseSets();
}
