// What the hub's online, battle, focus, camera and unit parts read through the game's services:
// the session's records and settings, the object manager, the HUD, the mission information, the
// game director and the bot AI answer, not the recording default.
#include <gtest/gtest.h>

#include <memory>

#include "../../ui/online/LobbyMissionTable.h"
#include "game/ai/BotAI.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraGameDirector.h"
#include "game/flight/path/FlightPath.h"
#include "game/flight/path/ObjFlightPath.h"
#include "game/hud/Hud.h"
#include "game/hud/HudDisplay.h"
#include "game/hud/HudMissionInfo.h"
#include "file/param/MissionData.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionFlag.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjTestSupport.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "save/SaveProperty.h"
#include "../flight/ManeuverFixture.h"

using namespace ORV;

namespace {

using S = COrv7MissionEventServices;

class ObjMissionHubReadingsTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    uMission = COrv7PlayMode::GetMissionWord();
    uOnline = COrv7PlayMode::GetOnlineWord();
    COrv7ObjMissionEvents::Install(true);
    pHub = COrv7MissionEvent::Create();
  }
  void TearDown() override {
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7OnlineSessionSettings::GetInstance().m_nGameType = 0;
    COrv7UnitManager::GetInstance().Clear();
    COrv7MissionEvent::Destroy();
    S::Get().Clear();
    COrv7ObjMissionEvents::Install(false);
    COrv7PlayMode::SetWords(uMission, uOnline);
    COrv7PlayMode::SetCurrentMissionId(-1);
    ManagerTest::TearDown();
  }
  uint32_t uMission = 0, uOnline = 0;
  COrv7MissionEvent* pHub = nullptr;
};

// The members' sync walks by each member's player record: a playing member, and under online
// mission rules a leaving one, is removed (its record freed); a CPU member is not, since the
// removal itself only frees players who play or leave.
TEST_F(ObjMissionHubReadingsTest, TheMembersSyncWalksByThePlayerRecordsKinds) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules,
                          COrv7PlayMode::kClient | COrv7PlayMode::kJoinInProgress);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  const struct {
    int32_t nMember, nKind, nAfter;
  } cases[] = {{2, 1, 0}, {3, 2, 2}, {4, 3, 0}, {5, 0, 0}};
  for (const auto& c : cases) info.SetKind(c.nMember, c.nKind);
  pHub->m_online.SyncMembers();
  for (const auto& c : cases) EXPECT_EQ(info.GetRecord(c.nMember)->nKind, c.nAfter) << "member " << c.nMember;
}

// A base that falls shows the HUD banner's notice of the player's team (103) when the team is
// the object manager's team value, else the other team's (104).
TEST_F(ObjMissionHubReadingsTest, ACapturedBaseShowsTheBannersNoticeByThePlayersTeam) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient);
  COrv7Hud::Create();
  ASSERT_NE(COrv7Hud::GetInstance(), nullptr);
  const COrv7HudMissionInfo& banner = COrv7Hud::GetInstance()->GetDisplay().GetMissionInfo();
  m->m_hold.m_nPlayerSide = 0x40000000;
  pHub->m_online.OnBaseCaptured(0x40000000u);
  pHub->m_online.OnCapitalNotice(0x20000000u);
  ASSERT_EQ(banner.GetCount(), 2);
  EXPECT_EQ(banner.GetNotice(0).nKind, 103);
  EXPECT_EQ(banner.GetNotice(1).nKind, 104);
  COrv7Hud::Destroy();
}

// The respawn's start sets the HUD's online timer in the session's team game types 1 and 4 only:
// the HUD's online object id becomes none (9999) there and stays elsewhere.
TEST_F(ObjMissionHubReadingsTest, TheRespawnsOnlineTimerFollowsTheSessionsGameType) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  COrv7Hud::Create();
  ASSERT_NE(COrv7Hud::GetInstance(), nullptr);
  COrv7HudParameter& param = COrv7Hud::GetInstance()->GetParameter();
  const struct {
    int32_t nType, nTimers, nObjectId;
  } cases[] = {{1, 1, 9999}, {2, 0, 3}, {3, 0, 3}, {4, 1, 9999}};
  for (const auto& c : cases) {
    COrv7OnlineSessionSettings::GetInstance().m_nGameType = c.nType;
    param.m_nOnlineObjectId = 3;
    const int32_t nBefore = S::Get().CountCalls(S::kCallOnlineTimer);
    pHub->m_online.OnRespawnStart();
    EXPECT_EQ(S::Get().CountCalls(S::kCallOnlineTimer) - nBefore, c.nTimers) << "type " << c.nType;
    EXPECT_EQ(param.m_nOnlineObjectId, c.nObjectId) << "type " << c.nType;
  }
  COrv7Hud::Destroy();
}

// A battle of group-view result (kind 7, side 0) selects the current mission's number within its
// group plus 398; a mission the information table does not list asks for no group view.
TEST_F(ObjMissionHubReadingsTest, TheGroupResultViewTakesTheMissionsNumberWithinItsGroup) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kClient);
  lobbytest::MissionTable table({{7001, 3, 4}, {7002, 3, 12}});
  const struct {
    int32_t nMission, nSelection;
  } cases[] = {{7001, 402}, {7002, -1}, {7009, -1}};
  for (const auto& c : cases) {
    COrv7PlayMode::SetCurrentMissionId(c.nMission);
    S::Get().Clear();
    pHub->m_online.OnBattleEnd(7);
    int32_t nSelection = -1;
    for (const S::Call& call : S::Get().m_calls)
      if (call.nCall == S::kCallResultSelection) nSelection = call.nValue;
    EXPECT_EQ(nSelection, c.nSelection) << "mission " << c.nMission;
  }
}

// The target-marking bomb's result reaches the camera only for a player plane with its DFM player
// part.
TEST_F(ObjMissionHubReadingsTest, TheMarkingBombsResultNeedsThePlayerPlanesDfmPart) {
  objtest::Player plain;
  m->SetPlayer(&plain);
  pHub->m_asm.OnMugbResult(0);
  EXPECT_EQ(S::Get().CountCalls(S::kCallTargetViewRequest), 0);
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  pHub->m_asm.OnMugbResult(0);
  EXPECT_EQ(S::Get().CountCalls(S::kCallTargetViewRequest), 1);
  m->SetPlayer(nullptr);
}

// The player's unit placed again has the object manager collect its objects and rebuild its
// grid; another unit's placement does not.
TEST_F(ObjMissionHubReadingsTest, ThePlayerUnitsRespawnRecollectsTheObjects) {
  COrv7ObjBase* pObj = Place(100.0f, 200.0f);
  ASSERT_EQ(m->RegisterObj(pObj, 12), 12);
  COrv7Unit unit;
  pHub->m_unit.OnUnitRespawn(&unit, 5, false);
  EXPECT_EQ(m->m_iterator.GetCount(), 0);
  pHub->m_unit.OnUnitRespawn(&unit, 5, true);
  ASSERT_EQ(m->m_iterator.GetCount(), 1);
  EXPECT_EQ(m->m_iterator.GetAt(0), pObj);
  m->UnregisterObj(pObj, 12);
}

// The hub reads the game director's camera number and the focus its focus controller runs; the
// focus target is held by handle, so a target gone since reads as none.
TEST_F(ObjMissionHubReadingsTest, TheCameraAndTheFocusAreTheGameDirectors) {
  COrv7CameraGameDirector director;
  COrv7CameraGameDirector::SetInstance(&director);
  ASSERT_NE(director.GetCameraNumber(), S().GetCurrentCamera()) << "a director without a camera reads apart from the default";
  EXPECT_EQ(S::Get().GetCurrentCamera(), director.GetCameraNumber());
  COrv7ObjBase* pTarget = Place(0.0f, 500.0f);
  ASSERT_EQ(m->RegisterObj(pTarget, 30), 30);
  S::Focus focus;
  focus.pTarget = pTarget;
  focus.fTimeLimit = 8.0f;
  focus.bFlagB = true;
  focus.uId = 77;
  S::Get().StartFocus(focus);
  director.m_focus.reserved1 = 0;  // the controller's own flag B
  EXPECT_EQ(S::Get().GetFocus().pTarget, pTarget);
  EXPECT_EQ(S::Get().GetFocus().uId, 77u);
  EXPECT_FALSE(S::Get().GetFocus().bFlagB);
  m->UnregisterObj(pTarget, 30);
  EXPECT_EQ(S::Get().GetFocus().pTarget, nullptr);
  COrv7CameraGameDirector::SetInstance(nullptr);
}

// An object destroyed online reaches the bot AI once, through the hub's object part: the board
// counts the member's death.
TEST_F(ObjMissionHubReadingsTest, AnOnlineDestructionReachesTheBotAiOnce) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  COrv7BotAI& ai = COrv7BotAI::GetInstance();
  ai.Reset();
  objtest::Bot bot(6);
  COrv7MissionEventSink::Get().OnObjDestroyed(&bot, 0);
  ASSERT_NE(ai.m_board.GetMemberStats(6), nullptr);
  EXPECT_EQ(ai.m_board.GetMemberStats(6)->nDeaths, 1);
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, 0);
  COrv7MissionEventSink::Get().OnObjDestroyed(&bot, 0);
  EXPECT_EQ(ai.m_board.GetMemberStats(6)->nDeaths, 1) << "offline the bot AI hears nothing";
  ai.Reset();
}

// The local player's helicopter that evades sends its roll in the rolling record: its handle,
// velocity and the roll's kind (31 for the left side); a member's record plays the roll on the
// mirror of the sender's own helicopter, and only there.
TEST_F(ObjMissionHubReadingsTest, AnAvoidanceRollGoesToTheMembersAndPlaysOnTheSendersMirror) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kClient);
  objtest::Player player;
  m->RegisterObj(&player, 40);
  m->SetPlayer(&player);
  player.m_vVelocity = {0.0f, 0.0f, 50.0f, 0.0f};
  COrv7MissionOnline::GetLoopback().clear();
  COrv7MissionEventSink::Get().OnHeliEvasion(&player, nullptr, 1);
  const auto& sent = COrv7MissionOnline::GetLoopback();
  ASSERT_EQ(sent.size(), 1u) << "the channel refused the record";
  EXPECT_EQ(sent[0].nType, 24);
  COrv7ObjHandle h;
  std::memcpy(&h, sent[0].auData, sizeof(h));
  EXPECT_EQ(h.Get(), &player);
  float fZ = 0.0f;
  std::memcpy(&fZ, sent[0].auData + 12, sizeof(fZ));
  EXPECT_FLOAT_EQ(fZ, 50.0f);
  EXPECT_EQ(sent[0].auData[16], 31);
  COrv7MissionOnline::GetLoopback().clear();
  m->SetPlayer(nullptr);
  m->UnregisterObj(&player, 40);

  mantest::GlobalManeuvers maneuvers(mantest::Table({mantest::Block(100 + 30, mantest::Straight(60), 1.0f / 30.0f)}));
  COrv7ObjOtherPlayerHeli heli;
  m->RegisterObj(&heli, 45);
  heli.m_online.m_nMemberIndex = 3;
  heli.Reset();
  heli.m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
  COrv7MissionNetwork::InstallHubReceivers(true);
  uint8_t ab[20] = {};
  h.Set(&heli);
  std::memcpy(ab, &h, sizeof(h));
  const float afVelocity[3] = {0.0f, 0.0f, 40.0f};
  std::memcpy(ab + 4, afVelocity, sizeof(afVelocity));
  ab[16] = 30;
  EXPECT_FALSE(COrv7MissionOnline::ApplyPacket(24, ab, sizeof(ab), 1.0f, 2)) << "another member's";
  EXPECT_FALSE(heli.m_maneuver.IsPlaying());
  EXPECT_TRUE(COrv7MissionOnline::ApplyPacket(24, ab, sizeof(ab), 1.0f, 3));
  ASSERT_TRUE(heli.m_maneuver.IsPlaying());
  EXPECT_EQ(heli.m_maneuver.m_nKind, 30);
  EXPECT_FLOAT_EQ(heli.m_vVelocity.z, 40.0f);
  heli.UpdateLogic(1.0f / 30.0f, 0);
  EXPECT_FLOAT_EQ(heli.m_next.m_vPosition.z, heli.m_maneuver.m_vPosition.z);
  COrv7MissionNetwork::InstallHubReceivers(false);
  m->UnregisterObj(&heli, 45);
}

// The hub's send states block the packet channel, nested, each pop restoring what was before.
TEST_F(ObjMissionHubReadingsTest, TheSendStatesBlockThePacketChannel) {
  COrv7MissionNetwork channel;
  channel.Initialize(true, true, nullptr);
  channel.Reset();
  ASSERT_TRUE(channel.IsSendEnabled());
  S::Get().PushSendState(1);
  S::Get().PushSendState(3);
  EXPECT_FALSE(channel.IsSendEnabled());
  EXPECT_EQ(channel.GetBlockReason(), 3);
  S::Get().PopSendState();
  EXPECT_FALSE(channel.IsSendEnabled());
  EXPECT_EQ(channel.GetBlockReason(), 1);
  S::Get().PopSendState();
  EXPECT_TRUE(channel.IsSendEnabled());
}

// The host's restart from the checkpoint sends its request once and counts down to its own
// restart from the checkpoint, as the members do who receive it.
TEST_F(ObjMissionHubReadingsTest, TheHostsOnlineRestartCountsDownToItsOwnRestart) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  COrv7MissionOnline::Reset();
  static int32_t s_nEvent;
  s_nEvent = -1;
  COrv7MissionOnline::SetMissionEventSink([](int32_t n) { s_nEvent = n; });
  COrv7MissionOnline::GetLoopback().clear();
  pHub->Raise(COrv7MissionEvent::kOnlineRestartFromCheckpoint);
  int32_t nSent = 0;
  for (const COrv7MissionOnline::SPacket& p : COrv7MissionOnline::GetLoopback()) nSent += p.nType == 22 ? 1 : 0;
  EXPECT_EQ(nSent, 1) << "the request goes once";
  COrv7MissionOnline::GetLoopback().clear();
  EXPECT_TRUE(COrv7MissionOnline::IsEndCountdownRunning());
  COrv7MissionOnline::Update(4.9f);
  EXPECT_EQ(s_nEvent, -1) << "five seconds";
  COrv7MissionOnline::Update(0.2f);
  EXPECT_EQ(s_nEvent, static_cast<int32_t>(COrv7MissionEvent::kRestartFromCheckpoint));
  COrv7MissionOnline::SetMissionEventSink(nullptr);
  COrv7MissionOnline::Reset();
}

// The host of an online co-op game sends a path start as the six-byte blend-level record: the
// object's handle and the id of the path the object's follower takes; the channel takes it, and
// the path's end sends the same record with 0.
TEST_F(ObjMissionHubReadingsTest, APathStartSendsTheFollowersPathId) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  COrv7MissionOnline::GetLoopback().clear();
  COrv7ObjBase* pObj = Place(0.0f, 0.0f);
  m->RegisterObj(pObj, 44);
  pObj->m_nUnitId = 3;
  COrv7FlightPath path;
  path.SetPathId(17);
  COrv7Obj_FlightPath follower;
  follower.m_pOwner = pObj;
  follower.StartOnPath(&path);
  ASSERT_EQ(S::Get().CountPackets(41), 1);
  const std::vector<uint8_t>& v = S::Get().m_packets.back().payload;
  ASSERT_EQ(v.size(), 6u);
  COrv7ObjHandle h;
  std::memcpy(&h, v.data(), sizeof(h));
  EXPECT_EQ(h.Get(), pObj);
  EXPECT_EQ(v[4], 17);
  const auto& sent = COrv7MissionOnline::GetLoopback();
  ASSERT_EQ(sent.size(), 1u) << "the channel refused the record";
  EXPECT_EQ(sent[0].nType, 41);
  EXPECT_EQ(sent[0].nSize, 6u);
  EXPECT_EQ(sent[0].auData[4], 17);
  COrv7MissionEventSink::Get().OnPathEnd(pObj);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::memcmp(sent[1].auData, &h, sizeof(h)), 0);
  EXPECT_EQ(sent[1].auData[4], 0);
  COrv7MissionOnline::GetLoopback().clear();
  m->UnregisterObj(pObj, 44);
}

}  // namespace

// The flags' campaign condition (kind 6) holds once the campaign has been finished: it reads the
// save record's clear count through the world's flag readings.
TEST_F(ObjMissionHubReadingsTest, TheFlagsCampaignConditionReadsTheCampaignsClears) {
  COrv7SavePropertyCampaign& campaign = GetSaveRecord().GetCampaign();
  const int32_t nBefore = campaign.m_nClearCount;
  const uint8_t abKind[] = {6};
  const ORV::MissionRuleVariantView entry{abKind, {}};
  COrv7MissionFlag flags;
  const struct {
    int32_t nClears;
    bool bHolds;
  } cases[] = {{0, false}, {1, true}, {3, true}};
  for (const auto& c : cases) {
    campaign.m_nClearCount = c.nClears;
    EXPECT_EQ(flags.TestCondition(entry), c.bHolds) << c.nClears << " clears";
  }
  campaign.m_nClearCount = nBefore;
}
