// The DD control's services as the running game installs them, with nothing stood in: the loader's
// delayed phase requests, the cut-scene the mission leads to, the online records' present players
// and the skip votes on the mission packet channel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/FileServices.h"
#include "app/framework/GameFramework.h"
#include "app/info/InfoTables.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "game/mission/DdControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "render/RenderPass.h"
#include "save/Property.h"
#include "tests/game/resource/MissionTableFixture.h"

namespace {

void Put(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

// One cinema-information record: the id and the trigger code (phase * 100 + mission value).
std::vector<uint8_t> CinemaInfo(uint32_t uId, int32_t nTrigger) {
  std::vector<uint8_t> v(12 + 36, 0);
  Put(v, 8, 1);
  std::memcpy(v.data() + 12, "dd_next", 7);
  Put(v, 12 + 16, uId);
  Put(v, 12 + 32, static_cast<uint32_t>(nTrigger));
  return v;
}

// A type-22 record of the event kind as the channel carries it (kind, three words, time).
bool ReceiveEvent(int32_t nKind, int32_t nSender) {
  uint8_t ab[20] = {};
  std::memcpy(ab, &nKind, 4);
  COrv7MissionOnline::PacketApply pApply = COrv7MissionOnline::GetPacketApply(22);
  return pApply && pApply(ab, sizeof(ab), 0.0f, nSender);
}

int32_t CountEvents(int32_t nKind, int32_t nMember) {
  int32_t n = 0;
  for (const COrv7MissionOnline::SPacket& p : COrv7MissionOnline::GetLoopback()) {
    int32_t k = -1;
    std::memcpy(&k, p.auData, 4);
    if (p.nType == 22 && k == nKind && p.nMember == nMember) ++n;
  }
  return n;
}

}  // namespace

TEST(DdServicesFramework, TheGamesServicesReachTheLoaderTheCutscenesTheOnlineRecordsAndTheChannel) {
  COrv7RenderPass::Create();
  COrv7PlayMode::Set(true, true, false);
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nOldSequence = property.m_nSequenceMode;
  const int32_t nOldMission = property.m_aPlay[0].nMissionId;
  std::vector<uint8_t> missions = fixture::BuildMissionTable({{.nId = 7, .nPhaseBound = 3, .columns = {0, 0, 0, 0}}});
  ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(missions.data(), missions.size()), 0);
  property.m_nSequenceMode = 1;
  property.m_aPlay[0].nMissionId = 7;
  {
    COrv7GameFramework fw;
    fw.Build();
    ASSERT_NE(g_pMissionManager, nullptr);
    COrv7DdControl::Services& s = COrv7DdControl::GetServices();

    // A delayed phase request is the DD request outstanding until the loader runs it.
    ORV::COrv7GameResourceLoader* pLoader = GetGameResource().GetLoader();
    ASSERT_NE(pLoader, nullptr);
    EXPECT_FALSE(s.IsDdRequestOutstanding());
    pLoader->SetPhase(0, true);
    EXPECT_TRUE(s.IsDdRequestOutstanding());
    for (int32_t i = 0; i < 10; ++i) pLoader->Update();
    EXPECT_FALSE(s.IsDdRequestOutstanding());
    pLoader->CancelAll(false);

    // The cut-scene that follows: the cinema whose trigger names the stage and the mission value.
    const uint32_t uNext = 0x1234ABCDu;
    std::vector<uint8_t> info = CinemaInfo(uNext, 2 * 100 + 5);
    COrv7CinemaInfoManager::GetInstance().SetInfoTable(info.data());
    COrv7CutsceneResourceManager& cutscenes = COrv7CutsceneResourceManager::GetInstance();
    cutscenes.Clear();
    const int32_t nOldFlag = cutscenes.m_nFlag;
    cutscenes.m_nFlag = 1;
    COrv7PlayMode::SetPlayKind(1);
    COrv7PlayRecord::SetMissionValue(5);
    s.PreloadFollowingCutscene(1);
    EXPECT_EQ(cutscenes.GetCinemaId(), 0u);
    s.PreloadFollowingCutscene(2);
    EXPECT_EQ(cutscenes.GetCinemaId(), uNext);
    cutscenes.Clear();
    pLoader->CancelCutsceneLoads();
    cutscenes.m_nFlag = nOldFlag;
    COrv7PlayRecord::SetMissionValue(0);
    COrv7PlayMode::SetPlayKind(0);
    COrv7CinemaInfoManager::GetInstance().ResetTable();

    // Online co-op on the host: the present players are the online records', a vote counts for
    // its sender alone, the host's skip goes to every member.
    COrv7OnlineGameInfo& online = COrv7OnlineGameInfo::GetInstance();
    online.Clear();
    online.GetRecord(0)->nPresent = 1;
    online.GetRecord(1)->nPresent = 1;
    COrv7PlayMode::Set(true, true, true);
    COrv7PlayMode::SetHost(true);
    EXPECT_TRUE(s.IsPlayerPresent(1));
    EXPECT_FALSE(s.IsPlayerPresent(2));
    COrv7DdControl& dd = g_pMissionManager->GetMissionState()->m_dd;
    ASSERT_TRUE(ReceiveEvent(7, 1));
    EXPECT_EQ(dd.GetSkipVotes(), 2u);
    ReceiveEvent(7, 5);  // not one of the three players
    EXPECT_EQ(dd.GetSkipVotes(), 2u);
    COrv7MissionOnline::GetLoopback().clear();
    s.SendSkipToClients();
    EXPECT_EQ(CountEvents(7, COrv7MissionOnline::kToAll), 1);
    // A client's vote goes to the host.
    COrv7PlayMode::SetHost(false);
    s.SendSkipVote();
    EXPECT_EQ(CountEvents(7, COrv7MissionOnline::kToHost), 1);
    COrv7MissionOnline::GetLoopback().clear();
    online.Clear();
    COrv7PlayMode::Set(true, true, false);
    fw.Shutdown();
  }
  ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
  property.m_nSequenceMode = nOldSequence;
  property.m_aPlay[0].nMissionId = nOldMission;
  COrv7RenderPass::Destroy();
}
