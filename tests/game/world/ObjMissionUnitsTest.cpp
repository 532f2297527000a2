// The hub's unit services over the game's unit manager, and the radio world's focus and ground
// readings: the game's own owners answer, not the recording default.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/NameHash.h"
#include "effector/Worker.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraFocus.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraManager.h"
#include "game/effect/Effect.h"
#include "game/flight/FlightEnginePlayer.h"
#include "game/hud/Hud.h"
#include "game/hud/HudStrategyLog.h"
#include "net/KelvNetwork2.h"
#include "online/NetGame.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/SuspensionManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/Vibration.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/mission/radio/RadioWorld.h"
#include "game/object/ObjTestSupport.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "game/world/ObjRadioWorld.h"
#include "../unit/OrderData.h"
#include "physics/collision/CollisionHeightField.h"
#include "effector/EffectFrame.h"
#include "effector/EffectLibrary.h"
#include "render/RenderPass.h"
#include "save/StatsManager.h"
#include "online/OnlineGameInfo.h"
#include "game/unit/UnitKinds.h"
#include "game/input/Orv7Input.h"
#include "sound/SoundDirector.h"
#include "sound/TaskObject.h"

using namespace ORV;

namespace {

class ObjMissionUnitsTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    m->m_hold.m_nPlayerSide = 1;
    COrv7ObjMissionEvents::Install(true);
    pHub = COrv7MissionEvent::Create();
  }
  void TearDown() override {
    // The cut-scene's end makes a player sound set: the mission sound goes back to its start.
    COrv7MissionSound::Get().DeletePlayerSound();
    COrv7MissionSound::Get().Reset();
    COrv7UnitManager::GetInstance().Clear();
    COrv7MissionEvent::Destroy();
    COrv7MissionEventServices::Get().Clear();
    COrv7ObjMissionEvents::Install(false);
    ManagerTest::TearDown();
  }
  // A unit in the slot on the side; appeared or not, of phase group 0 (the mission's own) or 1.
  COrv7Unit* Unit(int32_t nSlot, int32_t nSide, bool bAppeared, int32_t nPhaseGroup = 1) {
    auto* p = new COrv7Unit();
    p->m_nUnitId = nSlot;
    p->m_nSide = nSide;
    p->m_nPhaseGroup = nPhaseGroup;
    if (bAppeared) p->m_uFlags |= COrv7Unit::kAppeared;
    COrv7UnitManager::GetInstance().AddUnit(p, nSlot, true);
    return p;
  }
  static bool Ended(const COrv7Unit* p) { return (p->GetFlags() & COrv7Unit::kMissionEnded) != 0; }
  COrv7MissionEvent* pHub = nullptr;
};

// The game over and the pause hold the pad vibration's channels (their motors at 0 at once); their
// ends let them go on.
TEST_F(ObjMissionUnitsTest, TheGameOverAndThePauseHoldThePadVibrationAndTheirEndsResumeIt) {
  // One curve set of 20 units, track A keyed (0, 10) (10, 0); pattern 60 loops it.
  const int32_t blob[] = {1, 20, 2, 0, 10, 10, 0, 0, 1, 60, 0, 1, 0, 0, 0};
  COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
  ASSERT_TRUE(v.LoadPatterns(blob, sizeof(blob)));
  v.StopAll();
  v.PlayPattern(60, 1.0f);
  const COrv7VibrationChannel& channel = v.m_pChannels[0];
  ASSERT_TRUE(channel.m_bPlaying);
  const struct {
    int32_t nBegin, nEnd;
  } states[] = {{13, 14}, {2, 3}, {11, 12}};
  for (const auto& st : states) {
    pHub->m_state.Dispatch(st.nBegin);
    EXPECT_TRUE(channel.m_bPaused) << st.nBegin;
    pHub->m_state.Dispatch(st.nEnd);
    EXPECT_FALSE(channel.m_bPaused) << st.nEnd;
  }
  v.StopAll();
}

// An aircraft change kills every effect bound to the member's object and drops its weapons.
TEST_F(ObjMissionUnitsTest, AnAircraftChangeStopsTheObjectsEffectsAndDropsItsWeapons) {
  struct Worker : Effector::CNullWorker {
    void StopObjectEffects(const void* p, bool bKill) override {
      pStopped = p;
      bKilled = bKill;
    }
    const void* pStopped = nullptr;
    bool bKilled = false;
  } worker;
  COrv7RenderPass::Create();
  CEffect::Create();
  CEffect::SetWorker(&worker);
  COrv7ObjBase* pObj = Place(0.0f, 0.0f);
  worker.pStopped = nullptr;  // the placing resets the object's own effects
  worker.bKilled = false;
  COrv7MissionEventServices::Get().Request(COrv7MissionEventServices::kCallObjectEffectsStop, pObj, nullptr, 0);
  EXPECT_EQ(worker.pStopped, static_cast<const COrv7Obj*>(pObj));
  EXPECT_TRUE(worker.bKilled);
  // The same change's weapon drop reaches the arms manager with the object.
  struct Arms : COrv7ArmsManager {
    void OnObjectRemoved(COrv7ObjBase* p) override { pRemoved = p; }
    COrv7ObjBase* pRemoved = nullptr;
  };
  auto arms = std::make_unique<Arms>();
  COrv7ArmsManager* pBefore = COrv7ArmsManager::GetInstance();
  COrv7ArmsManager::SetInstance(arms.get());
  COrv7MissionEventServices::Get().Request(COrv7MissionEventServices::kCallArmsObjectRemoved, pObj, nullptr, 0);
  EXPECT_EQ(arms->pRemoved, pObj);
  COrv7ArmsManager::SetInstance(pBefore);
  CEffect::SetWorker(nullptr);
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

// The replay's end clears every effect, held ones too; a respawn's start clears only the damage
// frames.
TEST_F(ObjMissionUnitsTest, TheReplaysEndReleasesEveryEffectAndARespawnStartNone) {
  struct Worker : Effector::CNullWorker {
    void ReleaseAll(bool bKeepHeld) override {
      ++nReleases;
      bKept = bKeepHeld;
    }
    int32_t nReleases = 0;
    bool bKept = true;
  } worker;
  COrv7RenderPass::Create();
  CEffect::Create();
  CEffect::SetWorker(&worker);
  pHub->m_online.OnRespawnStart();
  EXPECT_EQ(worker.nReleases, 0);
  pHub->m_state.Dispatch(9);
  EXPECT_EQ(worker.nReleases, 1);
  EXPECT_FALSE(worker.bKept);
  CEffect::SetWorker(nullptr);
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

// The local player's aircraft change stops its sound set; another member's leaves it on.
TEST_F(ObjMissionUnitsTest, TheLocalPlayersAircraftChangeStopsThePlayerSound) {
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  const int32_t nOwn = COrv7MissionEventServices::Get().GetOwnPlayerNo();
  ASSERT_GE(nOwn, 0);
  const struct {
    int32_t nMember;
    bool bStarted;
  } cases[] = {{nOwn + 1, true}, {nOwn, false}};
  for (const auto& c : cases) {
    sound.RestartPlayerSound();
    ASSERT_TRUE(sound.GetPlayerSound()->IsStarted());
    COrv7MissionOnlineEvent::AircraftChange r;
    r.nMember = c.nMember;
    pHub->m_online.OnAircraftChange(r, 1);
    EXPECT_EQ(sound.GetPlayerSound()->IsStarted(), c.bStarted) << c.nMember;
  }
  sound.DeletePlayerSound();
}

// An in-mission cut-scene's start stops every mission sound, the player's set too; its end has
// the mission sound run again with a player set made anew and started.
TEST_F(ObjMissionUnitsTest, ACutscenesStartStopsTheMissionSoundsAndItsEndStartsThemAgain) {
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  sound.Reset();
  sound.RestartPlayerSound();
  ASSERT_TRUE(sound.IsRunning());
  ASSERT_TRUE(sound.GetPlayerSound()->IsStarted());
  pHub->m_state.Dispatch(6);
  EXPECT_FALSE(sound.IsRunning());
  ASSERT_NE(sound.GetPlayerSound(), nullptr);
  EXPECT_FALSE(sound.GetPlayerSound()->IsStarted());
  pHub->m_state.Dispatch(7);
  EXPECT_TRUE(sound.IsRunning());
  ASSERT_NE(sound.GetPlayerSound(), nullptr);
  EXPECT_TRUE(sound.GetPlayerSound()->IsStarted());
  // A respawn's start names the loops of two banks, not every sound: the mission sound runs on.
  pHub->m_online.OnRespawnStart();
  EXPECT_TRUE(sound.IsRunning());
}

// A respawn's start ends the mission sound's loops (the tasks of keys 2 and 4) and stops the
// player's set; the other tasks live on and the mission sound runs on.
TEST_F(ObjMissionUnitsTest, ARespawnStartEndsTheLoopsOfKeysTwoAndFourAndStopsThePlayerSound) {
  struct Task : COrv7TaskObject {
    Task(uint16_t nKey, std::vector<uint16_t>* pGone) : COrv7TaskObject(1, nKey), pGone(pGone) { SetPhase(2); }
    ~Task() override { pGone->push_back(GetKey()); }
    void Update() override {}
    std::vector<uint16_t>* pGone;
  };
  ASSERT_TRUE(COrv7TaskList::Create(0, 64, 64, 64, 64, 0, 0, 0));
  COrv7TaskList& list = *COrv7TaskList::Get(0);
  COrv7MissionSound& sound = COrv7MissionSound::Get();
  sound.Reset();
  sound.RestartPlayerSound();
  ASSERT_TRUE(sound.GetPlayerSound()->IsStarted());
  list.Sweep();
  std::vector<uint16_t> gone;
  for (uint16_t nKey : {0, 2, 3, 4, 5}) ASSERT_NE(new (0, COrv7TaskObject::kAnyClass) Task(nKey, &gone), nullptr);
  list.Sweep();
  const int32_t nTasks = list.GetCount();
  pHub->m_online.OnRespawnStart();
  list.Sweep();
  std::sort(gone.begin(), gone.end());
  EXPECT_EQ(gone, (std::vector<uint16_t>{2, 4}));
  EXPECT_EQ(list.GetCount(), nTasks - 2);
  EXPECT_FALSE(sound.GetPlayerSound()->IsStarted());
  EXPECT_TRUE(sound.IsRunning());
  sound.DeletePlayerSound();
  COrv7TaskList::Destroy(0);
}

// The hub's kill feed fills the online HUD part's strategy log: each kind is the log's entry type
// of that number, with its player numbers.
TEST_F(ObjMissionUnitsTest, TheKillFeedFillsTheHudsStrategyLog) {
  COrv7Hud::Create();
  ASSERT_NE(COrv7Hud::GetInstance(), nullptr);
  const COrv7HudStrategyLog& log = COrv7Hud::GetInstance()->GetCommon().GetOnline().GetLog();
  const struct {
    int32_t nKind, nFirst, nSecond, nMemberB;
  } cases[] = {{1, 5, 9, 9}, {2, 5, 9, 9}, {3, 4, -1, 0}, {4, 4, -1, 0}, {5, 6, 7, 7}, {6, 3, -1, 0}};
  int32_t nPending = 0;
  for (const auto& c : cases) {
    COrv7MissionEventServices::Get().AddKillFeed(c.nKind, c.nFirst, c.nSecond);
    ASSERT_EQ(log.GetPendingCount(), ++nPending) << c.nKind;
    const COrv7HudStrategyLog::SEntry& e = log.GetEntry(nPending - 1);
    EXPECT_EQ(e.uType, static_cast<uint32_t>(c.nKind));
    EXPECT_EQ(e.nMemberA, c.nFirst) << c.nKind;
    EXPECT_EQ(e.nMemberB, c.nMemberB) << c.nKind;
  }
  // A kind the log has no entry type for adds nothing.
  COrv7MissionEventServices::Get().AddKillFeed(7, 1, 2);
  EXPECT_EQ(log.GetPendingCount(), nPending);
  COrv7Hud::Destroy();
}

// A member's notice is queued while the network's room is active (state 2 or 3) and the HUD's
// log, which the kill feed fills too, holds fewer than eight entries.
TEST_F(ObjMissionUnitsTest, AMembersNoticeIsQueuedWhileTheRoomIsActiveAndTheLogHasRoom) {
  COrv7Hud::Create();
  ASSERT_NE(COrv7Hud::GetInstance(), nullptr);
  CKelvNetwork2 network;
  CKelvNetwork2* pWas = COrv7NetGame::GetNetwork();
  COrv7NetGame::AttachNetwork(&network);
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  using S = COrv7MissionEventServices;
  const struct {
    int32_t nRoom, nKills;
    bool bQueued;
  } cases[] = {{0, 0, false}, {1, 0, false}, {2, 0, true}, {3, 7, true}, {3, 8, false}};
  for (const auto& c : cases) {
    COrv7Hud::GetInstance()->GetCommon().GetOnline().GetLog().Clear();
    for (int32_t k = 0; k < c.nKills; ++k) s.AddKillFeed(3, k, -1);
    network.m_nRoomState = c.nRoom;
    const int32_t nBefore = s.CountCalls(S::kCallHudNotice);
    pHub->m_online.OnMemberNotice(1);
    EXPECT_EQ(s.CountCalls(S::kCallHudNotice) - nBefore, c.bQueued ? 1 : 0) << c.nRoom << " " << c.nKills;
  }
  COrv7NetGame::AttachNetwork(pWas);
  COrv7Hud::Destroy();
}

// The in-mission cut-scene's end clears the vibration manager's event state.
TEST_F(ObjMissionUnitsTest, TheCutscenesEndClearsTheVibrationEventState) {
  COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
  v.m_bCannon = 1;
  v.m_fFireCountdown = 0.5f;
  pHub->m_state.Dispatch(7);
  EXPECT_EQ(v.m_bCannon, 0);
  EXPECT_EQ(v.m_fFireCountdown, 0.0f);
  v.ResetEventState();
}

// A respawn's start and the battle's end clear the effect library's damage frame (its source
// dropped).
TEST_F(ObjMissionUnitsTest, ARespawnStartAndTheBattleEndClearTheDamageFrame) {
  COrv7RenderPass::Create();
  CEffect::Create();
  Effector::CDamageFrame& frame = *Effector::CLibrary::GetDamageFrame();
  std::vector<uint8_t> def(Effector::CDamageFrame::kDefinitionSize, 0);
  const struct {
    const char* pszWhat;
    void (*pfn)(COrv7MissionEvent&);
  } cases[] = {
      {"respawn start", [](COrv7MissionEvent& h) { h.m_online.OnRespawnStart(); }},
      {"battle end", [](COrv7MissionEvent& h) { h.m_online.OnBattleEnd(1); }},
  };
  for (const auto& c : cases) {
    frame.SetSource(def.data());
    c.pfn(*pHub);
    EXPECT_EQ(frame.GetSource(), nullptr) << c.pszWhat;
  }
  frame.SetSource(nullptr);
  CEffect::Destroy();
  COrv7RenderPass::Destroy();
}

TEST_F(ObjMissionUnitsTest, AFailedConditionsGameOverMarksTheOtherSidesAppearedUnits) {
  COrv7Unit* pOwn = Unit(1, 1, true);
  COrv7Unit* pEnemy = Unit(2, 2, true);
  COrv7Unit* pAbsent = Unit(3, 2, false);
  pHub->GameOver(0, 0);
  EXPECT_EQ(pOwn->m_uActionFlags & 0x2u, 0u);
  EXPECT_EQ(pEnemy->m_uActionFlags & 0x2u, 0x2u);
  EXPECT_EQ(pAbsent->m_uActionFlags & 0x2u, 0u);
  EXPECT_EQ(COrv7MissionEventServices::Get().GetCount(COrv7MissionEventServices::kUnitsMarked), 1);
}

TEST_F(ObjMissionUnitsTest, TheMissionResultHaltsTheEndMarkedUnitsAndTheEndHaltsEveryUnit) {
  COrv7Unit* pOwn = Unit(1, 1, true);
  COrv7Unit* pEnemy = Unit(2, 2, true);
  COrv7Unit* pMissionOwn = Unit(3, 2, true, 0);
  COrv7Unit* pAbsent = Unit(4, 2, false);
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  s.HaltEndMarkedUnits();
  EXPECT_TRUE(Ended(pOwn));
  EXPECT_TRUE(Ended(pEnemy));
  EXPECT_EQ(pEnemy->m_uActionFlags & 0x1u, 0x1u);
  EXPECT_FALSE(Ended(pMissionOwn));
  EXPECT_FALSE(Ended(pAbsent));
  s.HaltAllUnits();
  EXPECT_TRUE(Ended(pMissionOwn));
  EXPECT_TRUE(Ended(pAbsent));
}

// A phase that asks for it moves the members' units with it: the unit of a member slot's object
// advances its main order to the objective's step; a unit with no member keeps its step, and in
// online co-op none moves.
TEST_F(ObjMissionUnitsTest, APhaseAdvancesTheMainOrderOfEachMembersUnitToItsObjective) {
  test::OrderData d;
  for (int32_t i = 0; i < 4; ++i) d.Add(0, 11, 1);
  d.Build();
  COrv7Unit* pMembers = Unit(1, 1, true);
  COrv7Unit* pOther = Unit(2, 1, true);
  COrv7ObjBase member;
  member.m_nUnitId = 1;
  m->m_apMembers[0] = &member;
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  for (const bool bCoop : {false, true}) {
    if (bCoop) COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
    for (COrv7Unit* p : {pMembers, pOther}) {
      p->SetOrderData(d.View(), d.Bounds());
      p->m_mainOrder.m_nList = 0;
      p->m_mainOrder.m_nStep = 0;
    }
    pHub->AdvanceMemberUnits(2);
    EXPECT_EQ(pMembers->m_mainOrder.m_nStep, bCoop ? 0 : 2) << bCoop;
    EXPECT_EQ(pOther->m_mainOrder.m_nStep, 0) << bCoop;
  }
  COrv7PlayMode::SetWords(uMission, uOnline);
  m->m_apMembers[0] = nullptr;
}

TEST_F(ObjMissionUnitsTest, TheDisturbanceReachesThePlayerPlanesFlightEngine) {
  COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
  s.SetPlayerDisturbance(0);  // no player: nothing
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  auto* e = dynamic_cast<COrv6FlightEnginePlayer*>(pPlane->m_pFlightEngine);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->m_disturbance, nullptr);
  s.SetPlayerDisturbance(0);
  EXPECT_NE(e->m_disturbance, nullptr);
  m->SetPlayer(nullptr);
}

// The state events hold the player object's controls: the online pause (the game goes on) sets
// the hold bit and its end clears it; the offline pause, the game over and the tutorial pause
// hold with 0, which leaves the bit as it is.
TEST_F(ObjMissionUnitsTest, OnlyTheOnlinePauseHoldsThePlayersControls) {
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  const struct {
    int32_t nBegin, nEnd;
    bool bHeld;
  } states[] = {{4, 5, true}, {2, 3, false}, {13, 14, false}};
  for (const auto& st : states) {
    pHub->m_state.Dispatch(st.nBegin);
    EXPECT_EQ(pPlane->HasState(COrv7ObjPlayer::kControlHold), st.bHeld) << st.nBegin;
    pHub->m_state.Dispatch(st.nEnd);
    EXPECT_FALSE(pPlane->HasState(COrv7ObjPlayer::kControlHold)) << st.nEnd;
  }
  // A hold set before an offline pause outlives the pause's own hold and release.
  pHub->m_state.Dispatch(4);
  pHub->m_state.Dispatch(2);
  pHub->m_state.Dispatch(3);
  EXPECT_TRUE(pPlane->HasState(COrv7ObjPlayer::kControlHold));
  pHub->m_state.Dispatch(5);
  EXPECT_FALSE(pPlane->HasState(COrv7ObjPlayer::kControlHold));
  m->SetPlayer(nullptr);
}

// The end of the online pause and of every cut-scene hold builds the player's input mapping
// again (its trigger layout is written anew); a hold's start leaves it.
TEST_F(ObjMissionUnitsTest, AHoldsEndBuildsThePlayersInputMappingAgain) {
  ORV::COrv7Input& input = ORV::COrv7Input::GetInstance();
  for (const int32_t nEnd : {5, 3, 14, 12}) {
    pHub->m_state.Dispatch(nEnd - 1);
    input.m_uTriggerLayout = 0;
    pHub->m_state.Dispatch(nEnd - 1);
    EXPECT_EQ(input.m_uTriggerLayout, 0u) << nEnd - 1;
    pHub->m_state.Dispatch(nEnd);
    EXPECT_NE(input.m_uTriggerLayout, 0u) << nEnd;
  }
}

// The replay's start has the sound director resume at offsets; the replay's end clears the mark.
TEST_F(ObjMissionUnitsTest, TheReplaysEndClearsTheSoundDirectorsResumeMark) {
  COrv7SoundDirector& director = COrv7SoundDirector::GetInstance();
  pHub->m_state.Dispatch(8);
  EXPECT_EQ(director.m_bResumeAtOffset, 1);
  pHub->m_state.Dispatch(9);
  EXPECT_EQ(director.m_bResumeAtOffset, 0);
}

// A base taken triggers every unit with the taking team's word: a neutral unit with a trigger
// list takes the team's side and starts that list; a unit without one keeps its order.
TEST_F(ObjMissionUnitsTest, ACapturedBaseTriggersTheUnitsWithTheTakingTeam) {
  constexpr uint32_t kTeamA = 0x20000000u;
  test::OrderData d;
  d.Add(0, 11, 1);
  auto& appear = d.Add(1, COrv7Unit_OrderBase::kAppear, COrv7Unit_OrderBase::kAppearBytes);
  appear[66] = 3;
  d.Add(1, 11, 1);
  d.Build();
  test::OrderData plain;
  plain.Add(0, 11, 1);
  plain.Build();
  COrv7Unit* pNeutral = Unit(1, static_cast<int32_t>(0x80000000u), true);
  COrv7Unit* pPlain = Unit(2, static_cast<int32_t>(0x80000000u), true);
  pNeutral->SetOrderData(d.View(), d.Bounds());
  pPlain->SetOrderData(plain.View(), plain.Bounds());
  for (COrv7Unit* p : {pNeutral, pPlain}) {
    p->m_nInitialSide = static_cast<int32_t>(0x80000000u);
    p->m_mainOrder.m_nList = 0;
  }
  pHub->m_online.OnBaseCaptured(kTeamA);
  EXPECT_EQ(pNeutral->m_nSide, static_cast<int32_t>(kTeamA));
  EXPECT_EQ(pNeutral->m_mainOrder.m_nList, 1);
  EXPECT_EQ(pPlain->m_nSide, static_cast<int32_t>(0x80000000u));
  EXPECT_EQ(pPlain->m_mainOrder.m_nList, 0);
}

// A member who leaves an online co-op battle takes its mirror's unit, another player's unit, out
// of play; a unit of another kind that holds the object stays.
TEST_F(ObjMissionUnitsTest, ALeavingCoopMembersUnitDisappears) {
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules,
                          COrv7PlayMode::kClient | COrv7PlayMode::kJoinInProgress);
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (const bool bOtherPlayerUnit : {true, false}) {
    auto* pMirror = new COrv7ObjOtherPlayerPlane();
    owned.emplace_back(pMirror);
    pMirror->m_nUnitId = 7;
    pMirror->m_nMemberIndex = 0;
    m->RegisterObj(pMirror, 33);
    COrv7Unit* pUnit = bOtherPlayerUnit ? new COrv7UnitOtherPlayer() : new COrv7Unit();
    pUnit->m_nUnitId = 7;
    pUnit->m_nSide = 2;
    COrv7UnitManager::GetInstance().AddUnit(pUnit, 7, true);
    pUnit->m_nMembers = 1;
    pUnit->Appear({0.0f, 500.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(pUnit->GetFlags() & COrv7Unit::kAppeared);
    m->m_apMembers[5] = pMirror;
    info.SetKind(5, 1);
    ASSERT_NE(pMirror->m_pOnline, nullptr);
    pHub->m_online.RemoveMember(5);
    EXPECT_EQ((pUnit->GetFlags() & COrv7Unit::kAppeared) == 0, bOtherPlayerUnit) << bOtherPlayerUnit;
    m->m_apMembers[5] = nullptr;
    pMirror->Deactivate();
    COrv7UnitManager::GetInstance().Clear();
  }
  info.SetKind(5, 0);
  COrv7PlayMode::SetWords(uMission, uOnline);
}

// A simple-communication line whose second character is 'd' unlocks achievement 40 on the
// platform; any other line unlocks nothing.
TEST_F(ObjMissionUnitsTest, ASimpleCommLineMarkedDUnlocksAchievementForty) {
  ResetUnlockedAchievements();
  const uint8_t abOther[4] = {3, 'a', 0, 0};
  pHub->m_online.OnSimpleCommRadio(abOther);
  EXPECT_FALSE(IsAchievementUnlocked(40));
  const uint8_t abMarked[4] = {3, 'd', 0, 0};
  pHub->m_online.OnSimpleCommRadio(abMarked);
  EXPECT_TRUE(IsAchievementUnlocked(40));
  ResetUnlockedAchievements();
}

TEST_F(ObjMissionUnitsTest, TheRadioReadsTheMapsGroundTheDirectorsFocusAndTheHudsMessages) {
  // Height block 0 under every terrain block: 100 m at its first four columns, -100 m after.
  std::vector<uint8_t> table(256, 0);
  std::vector<float> heights(65 * 65, -100.0f);
  for (int j = 0; j < 65; ++j)
    for (int i = 0; i < 4; ++i) heights[j * 65 + i] = 100.0f;
  COrv7CollisionHeightField::GetGlobal().Build(table.data(), heights.data(), static_cast<uint32_t>(heights.size() * 4), 1);
  COrv7ObjRadioWorld world;
  EXPECT_FLOAT_EQ(world.GroundHeight(10.0f, 10.0f), 100.0f);
  EXPECT_FLOAT_EQ(world.GroundHeight(300.0f, 10.0f), -100.0f);
  COrv7CollisionHeightField::GetGlobal().Release();
  EXPECT_FLOAT_EQ(world.GroundHeight(10.0f, 10.0f), 0.0f);
  // The director's focus: idle without a director, else its state.
  EXPECT_EQ(world.FocusSequenceState(), 0);
  auto pDirector = std::make_unique<COrv7CameraGameDirector>();
  COrv7CameraGameDirector::SetInstance(pDirector.get());
  pDirector->m_focus.state = CameraFocus::kFocusing;
  EXPECT_EQ(world.FocusSequenceState(), CameraFocus::kFocusing);
  COrv7CameraGameDirector::SetInstance(nullptr);
  // The HUD's message slots: a requested message shows in its class's slot.
  EXPECT_FALSE(world.HudHasMessage(17));
  COrv7Hud::Create();
  EXPECT_FALSE(world.HudHasMessage(17));
  COrv7Hud::GetInstance()->RequestMessage(17, 0.0f);
  EXPECT_TRUE(world.HudHasMessage(17));
  EXPECT_FALSE(world.HudHasMessage(18));
  COrv7Hud::Destroy();
}

// A phase start walks the objects of no objective and those of the phase's own, and marks where
// the DDs stand so that a retry from its checkpoint takes them up there again.
TEST_F(ObjMissionUnitsTest, APhaseStartWalksItsObjectivesObjectsAndKeepsItsDdPlaceForARetry) {
  COrv7ObjBase* apObj[3] = {Place(0.0f, 0.0f, 0), Place(10.0f, 0.0f, 1), Place(20.0f, 0.0f, 2)};
  for (int32_t i = 0; i < 3; ++i) ASSERT_EQ(m->RegisterObj(apObj[i], 40 + i), 40 + i);
  auto listed = [&] {
    std::vector<int32_t> ids;
    COrv7ObjIteratorHandle h;
    for (COrv7ObjBase* p = m->GetIterator().Begin(h); p; p = m->GetIterator().Next(h)) ids.push_back(p->m_nObjId);
    return ids;
  };
  COrv7MissionManager::Create();
  COrv7DdControl& dd = g_pMissionManager->GetMissionState()->m_dd;
  dd.Reset(false);  // the first reset of a mission keeps the control as made
  dd.m_nIndex = 1;  // one DD played before the phase
  pHub->StartObjectives(1);
  EXPECT_EQ(listed(), (std::vector<int32_t>{40, 42})) << "objective 1's objects carry option word 2";
  EXPECT_EQ(dd.m_nStartIndex, 1);
  dd.m_nIndex = 2;  // a DD of the phase played, then the player retries from the checkpoint
  dd.Reset(true);
  EXPECT_EQ(dd.m_nIndex, 1);
  pHub->StartObjectives(0);
  EXPECT_EQ(listed(), (std::vector<int32_t>{40, 41}));
  COrv7MissionManager::Destroy();
  for (int32_t i = 0; i < 3; ++i) m->UnregisterObj(apObj[i], 40 + i);
}

// A game over hands its message id to the HUD's tips: they open, and with no tips entry for the
// message (its value 1) they hold the failure message back.
TEST_F(ObjMissionUnitsTest, AGameOverOpensTheHudsTipsWhichHoldTheFailureMessage) {
  pHub->GameOver(6, 3);  // no HUD: nothing to tell
  COrv7Hud::Create();
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  ASSERT_NE(pHud, nullptr);
  EXPECT_EQ(pHud->GetParameter().GetFlags() & COrv7HudParameter::kFlagTipsOpening, 0u);
  pHub->GameOver(6, 3);
  EXPECT_NE(pHud->GetParameter().GetFlags() & COrv7HudParameter::kFlagTipsOpening, 0u);
  EXPECT_EQ(pHud->GetDisplay().m_bClassTwoHold, 1);
  EXPECT_EQ(COrv7MissionEventServices::Get().m_nLastTips, 3);
  COrv7Hud::Destroy();
}

}  // namespace

namespace {

// What a unit's placements reach through the hub and the game's services: the replay's and the
// online part's notices.
struct SUnitEventCounts {
  int32_t nReplay, nOnline, nLastReplay;
  static SUnitEventCounts Now() {
    const COrv7MissionEventServices& s = COrv7MissionEventServices::Get();
    return {s.GetCount(COrv7MissionEventServices::kReplayEvent), s.GetCount(COrv7MissionEventServices::kUnitOnline),
            s.m_anReplayEvents.empty() ? -1 : s.m_anReplayEvents.back()};
  }
};

}  // namespace

// A unit that appears tells the hub so: the suspension manager keeps its appearance time, the
// replay and the online part hear of it; placed again while in play it is a respawn, which for the
// player's unit has the object manager collect its objects anew; its disappearance deactivates its
// members and the suspension manager keeps its end time.
TEST_F(ObjMissionUnitsTest, AUnitsAppearanceRespawnAndDisappearanceReachTheHub) {
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  COrv7SuspensionManager& times = COrv7SuspensionManager::GetInstance();
  const uint32_t uTimes = times.m_uFlags;
  times.PrepareStart(0);
  ASSERT_TRUE(times.SetRecording(1));
  COrv7Unit* pUnit = Unit(4, 1, false);
  pUnit->m_nMembers = 1;
  COrv7ObjBase* pMember = Place(0.0f, 0.0f);
  pMember->m_nUnitId = 4;
  pMember->m_nMemberIndex = 0;
  ASSERT_EQ(m->RegisterObj(pMember, 30), 30);
  const zylib::Vector4 at{100.0f, 50.0f, 200.0f, 1.0f};
  const zylib::EulerAngles facing{0.0f, 0.0f, 0.0f};
  constexpr float kUnset = COrv7SuspensionManager::kUnset;

  SUnitEventCounts before = SUnitEventCounts::Now();
  pUnit->Appear(at, facing);
  SUnitEventCounts after = SUnitEventCounts::Now();
  EXPECT_TRUE(pMember->HasState(COrv7ObjBase::kActive));
  EXPECT_NE(times.GetUnitAppearTime(4), kUnset) << "the appearance time";
  EXPECT_EQ(times.GetUnitAppearTime(5), kUnset);
  EXPECT_EQ(after.nReplay - before.nReplay, 1);
  EXPECT_EQ(after.nLastReplay, 2) << "the replay's appearance record";
  EXPECT_EQ(after.nOnline - before.nOnline, 1) << "the online part's unit appear";
  EXPECT_EQ(m->m_iterator.GetCount(), 0) << "an appearance does not recollect the objects";

  // Placed again while in play: a respawn; the player's unit has its objects collected anew.
  pUnit->m_bPlayer = 1;
  before = after;
  pUnit->Appear(at, facing);
  after = SUnitEventCounts::Now();
  EXPECT_EQ(after.nOnline, before.nOnline) << "a respawn is no appearance for the online part";
  EXPECT_EQ(after.nReplay - before.nReplay, 1);
  EXPECT_EQ(after.nLastReplay, 27) << "the replay's re-appearance record";
  ASSERT_EQ(m->m_iterator.GetCount(), 1);
  EXPECT_EQ(m->m_iterator.GetAt(0), pMember);

  EXPECT_EQ(times.GetUnitEndTime(4), kUnset);
  pUnit->Disappear();
  EXPECT_FALSE(pMember->HasState(COrv7ObjBase::kActive));
  EXPECT_NE(times.GetUnitEndTime(4), kUnset) << "the disappearance time";

  // Back in play after going: an appearance again.
  before = SUnitEventCounts::Now();
  pUnit->Appear(at, facing);
  EXPECT_EQ(SUnitEventCounts::Now().nOnline - before.nOnline, 1);
  m->UnregisterObj(pMember, 30);
  times.PrepareStart(0);
  times.m_uFlags = uTimes;
  COrv7PlayMode::SetWords(uMission, uOnline);
}
// A change of a unit's action flags or speed is the hub's unit-property notice (to the online
// part); setting the same ones again is none.
TEST_F(ObjMissionUnitsTest, AChangeOfAUnitsActionFlagsIsTheHubsPropertyNotice) {
  COrv7Unit* pUnit = Unit(5, 1, true);
  const struct {
    uint32_t uFlags;
    float fSpeed;
    int32_t nNotices;
  } cases[] = {{0x4u, -1.0f, 1}, {0x4u, -1.0f, 0}, {0x4u, 80.0f, 1}, {0x4u, 80.0f, 0}, {0x0u, 80.0f, 1}};
  for (const auto& c : cases) {
    const int32_t n = SUnitEventCounts::Now().nOnline;
    pUnit->SetActionFlags(c.uFlags, c.fSpeed);
    EXPECT_EQ(SUnitEventCounts::Now().nOnline - n, c.nNotices) << c.uFlags << " " << c.fSpeed;
  }
}

// A property step with flag 0x100 offers the unit's first member to the game director's focus:
// the step's time, value, kind, two options and its reference as the focus id; without the flag
// (or without a member) no focus starts.
TEST_F(ObjMissionUnitsTest, APropertyStepWithTheFocusFlagOffersTheFirstMemberToTheDirectorsFocus) {
  auto pDirector = std::make_unique<COrv7CameraGameDirector>();
  COrv7CameraGameDirector::SetInstance(pDirector.get());
  COrv7Unit* pUnit = Unit(4, 1, true);
  COrv7ObjBase* pMember = Place(0.0f, 500.0f);
  pMember->m_nUnitId = 4;
  pMember->m_nMemberIndex = 0;
  m->RegisterObj(pMember, 30);
  const struct {
    uint32_t uFlags;
    int32_t nMembers;
    bool bFocus;
  } cases[] = {{0x104u, 1, true}, {0x4u, 1, false}, {0x104u, 0, false}};
  for (const auto& c : cases) {
    pDirector->m_focus = CameraFocus();
    pUnit->m_nMembers = c.nMembers;
    test::OrderData d;
    d.Add(0, 11, 1);  // step 0 is passed over at the start
    auto& p = d.Add(0, COrv7Unit_OrderBase::kProperty, COrv7Unit_OrderBase::kPropertyBytes);
    test::PutU32(p, 0, 77);
    test::PutF32(p, 4, 12.5f);
    test::PutF32(p, 12, 3.0f);
    test::PutU32(p, 16, c.uFlags);
    test::PutU16(p, 22, 0xFFFF);
    p[27] = 24;
    p[28] = 0x2;
    d.Add(0, 11, 1);
    d.Build();
    pUnit->SetOrderData(d.View(), d.Bounds());
    pUnit->m_propertyOrder.StartList(0);
    const CameraFocus& f = pDirector->m_focus;
    EXPECT_EQ(f.target.Get(), c.bFocus ? pMember : nullptr) << c.uFlags << " " << c.nMembers;
    if (!c.bFocus) continue;
    EXPECT_FLOAT_EQ(f.timeLimit, 12.5f);
    EXPECT_EQ(f.passLabel, 24);
    EXPECT_EQ(f.waitFlag, 0);
    EXPECT_EQ(f.reserved1, 1);
    EXPECT_EQ(f.eventId, 77);
    EXPECT_FLOAT_EQ(COrv7MissionEventServices::Get().GetFocus().fValue, 3.0f);
  }
  COrv7CameraGameDirector::SetInstance(nullptr);
}

// A move after a reference with option 0x20000 flies to the local player's current target while
// the player's dogfight engages or chases; otherwise it finds no reference, which ends the step.
TEST_F(ObjMissionUnitsTest, AMoveOnThePlayersTargetFollowsItOnlyWhileThePlayersDogfightRuns) {
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  COrv7ObjBase* pTarget = Place(0.0f, 1000.0f);
  pTarget->m_uState |= COrv7ObjBase::kActive;
  m->RegisterObj(pTarget, 31);
  pPlane->m_lockon.m_target.Set(pTarget);
  COrv7Unit* pUnit = Unit(4, 1, true);
  pUnit->m_uFlags |= COrv7Unit::kLocal;
  for (const uint32_t uDfm : {0x0u, 0x1u, 0x2u, 0x4u}) {
    pPlane->m_dfm.m_uFlags = uDfm;
    test::OrderData d;
    auto& mv = d.Add(0, COrv7Unit_OrderBase::kMove, COrv7Unit_OrderBase::kMoveBytes);
    test::PutF32(mv, 516, 10.0f);
    test::PutF32(mv, 548, 360.0f);
    test::PutU32(mv, 600, 0x20000u);
    test::PutU16(mv, 608, 9);
    test::PutU16(mv, 610, 0);
    test::PutU16(mv, 612, 0xFFFF);
    test::PutU16(mv, 614, 0xFFFF);
    mv[616] = 1;
    mv[617] = 3;
    d.Add(0, 11, 1);
    d.Build();
    pUnit->SetOrderData(d.View(), d.Bounds());
    pUnit->m_next.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    pUnit->m_mainOrder.StartList(0);
    pUnit->m_mainOrder.Step(0.1f);
    const bool bFollows = (uDfm & 0x3u) != 0;
    EXPECT_EQ(pUnit->m_mainOrder.m_nStep, bFollows ? 0 : 1) << uDfm;
    EXPECT_NEAR(pUnit->m_next.m_vPosition.z, bFollows ? 10.0f : 0.0f, 1e-3f) << uDfm;
  }
  pPlane->m_lockon.m_target.Set(nullptr);
  m->SetPlayer(nullptr);
}

// The hub's DFM events mark the units' orders: the player's DFM start gives both orders of every
// unit the DFM bit 0x20 and its pursuit release takes it away; an aircraft's escape marks both
// orders of its own unit with 0x8 until its end.
TEST_F(ObjMissionUnitsTest, TheDogfightEventsMarkTheOrdersOfTheUnitsTheirEndConditionsRead) {
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  COrv7Unit* pOwn = Unit(5, 2, true);
  COrv7Unit* pOther = Unit(6, 2, true);
  COrv7ObjBase* pMember = Place(0.0f, 800.0f);
  pMember->m_nUnitId = 5;
  m->RegisterObj(pMember, 32);
  // The marks of both order sets (main in the low half, property in the high one).
  const auto marks = [](const COrv7Unit* p) {
    constexpr uint32_t kMarks = 0x628u;
    return (p->m_mainOrder.m_uFlags & kMarks) | (p->m_propertyOrder.m_uFlags & kMarks) << 16;
  };
  constexpr uint32_t kDfm = COrv7Unit_OrderBase::kPlayerDfm, kEscape = COrv7Unit_OrderBase::kOwnEscape;
  pHub->m_dfm.OnDfmStart(pPlane.get(), pMember, 0, nullptr, nullptr);
  EXPECT_EQ(marks(pOwn), kDfm | kDfm << 16);
  EXPECT_EQ(marks(pOther), kDfm | kDfm << 16);
  pHub->m_dfm.OnEscapeStart(pMember);
  EXPECT_EQ(marks(pOwn), (kDfm | kEscape) | (kDfm | kEscape) << 16);
  EXPECT_EQ(marks(pOther), kDfm | kDfm << 16);
  pHub->m_dfm.OnEscapeEnd(pMember, 0);
  pHub->m_dfm.OnPursuitRelease(pPlane.get(), pMember);
  EXPECT_EQ(marks(pOwn), 0u);
  EXPECT_EQ(marks(pOther), 0u);
  m->SetPlayer(nullptr);
}

// A unit placed again while its mirrored member is in play restarts the member's prediction from
// its new place, as its first appearance started it.
TEST_F(ObjMissionUnitsTest, AMirroredMemberPlacedAgainPredictsFromTheUnitsNewPlace) {
  auto* pMirror = new COrv7ObjOtherPlayerPlane();
  owned.emplace_back(pMirror);
  pMirror->m_nUnitId = 7;
  pMirror->m_nMemberIndex = 0;
  m->RegisterObj(pMirror, 33);
  COrv7Unit* pUnit = Unit(7, 2, false);
  pUnit->m_nMembers = 1;
  pUnit->Appear({0.0f, 500.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  ASSERT_TRUE(pMirror->HasState(COrv7ObjBase::kActive));
  EXPECT_FLOAT_EQ(pMirror->m_forecast.m_vPosition.z, 0.0f);
  pUnit->Appear({0.0f, 500.0f, 2000.0f, 1.0f}, {0.0f, 0.0f, 0.0f});
  EXPECT_FLOAT_EQ(pMirror->m_forecast.m_vPosition.z, 2000.0f);
  EXPECT_FLOAT_EQ(pMirror->m_forecast.m_vPosition.y, 500.0f);
  pMirror->Deactivate();
}

// The player's gunship shots reach the vibration manager's gunship hook: the 120 mm gun plays its
// recoil pattern 38, the 105 mm gun 39, the 40 mm gun sets the cannon's mark; a shot of any other
// class plays nothing.
TEST_F(ObjMissionUnitsTest, ThePlayersGunshipShotsPlayTheirRecoilPatterns) {
  // One curve set; patterns 38 and 39 each play it once.
  const int32_t blob[] = {1, 20, 2, 0, 10, 10, 0, 0, 2, 38, 0, 1, 0, 0, 39, 0, 1, 0, 0, 0};
  COrv7VibrationManager& v = COrv7VibrationManager::GetInstance();
  ASSERT_TRUE(v.LoadPatterns(blob, sizeof(blob)));
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  const struct {
    int32_t nClass;
    int32_t nPattern;  // -1: no channel plays
    int32_t bCannon;
  } cases[] = {{5, 38, 0}, {4, 39, 0}, {3, -1, 1}, {2, -1, 0}};
  for (const auto& c : cases) {
    v.StopAll();
    v.m_bCannon = 0;
    SMissionWeapon w;
    w.pOwner = pPlane.get();
    w.nClass = c.nClass;
    pHub->m_arms.OnPlayerFire(w);
    const SVibrationPattern* pPlayed = nullptr;
    for (int32_t i = 0; i < 16; ++i)
      if (v.m_pChannels[i].m_bPlaying) pPlayed = v.m_pChannels[i].m_pPattern;
    EXPECT_EQ(pPlayed, c.nPattern < 0 ? nullptr : &v.m_pTable->patterns[c.nPattern]) << c.nClass;
    EXPECT_EQ(v.m_bCannon, c.bCannon) << c.nClass;
  }
  v.StopAll();
  m->SetPlayer(nullptr);
}

// The missile-chase camera of the first mission switches the music to the chase's (music event 1)
// when the missile's target is the named fighter; another target or mission leaves it.
TEST_F(ObjMissionUnitsTest, TheFirstMissionsMissileChaseOnTheNamedFighterSwitchesTheMusic) {
  COrv7ObjBase* pFighter = Place(0.0f, 0.0f);
  pFighter->m_attribute.m_uNameKey = CalcCrc32("03_en_fighter_11_01");
  m->AddObj(pFighter);
  COrv7ObjBase* pOther = Place(10.0f, 0.0f);
  m->AddObj(pOther);
  COrv7SoundDirector& director = COrv7SoundDirector::GetInstance();
  const int32_t nMission = COrv7PlayMode::GetCurrentMissionId();
  const struct {
    int32_t nMission;
    const COrv7ObjBase* pTarget;
    int32_t nMusic;
  } cases[] = {{1, pOther, -1}, {2, pFighter, -1}, {1, pFighter, 1}};
  for (const auto& c : cases) {
    director.m_nState = -1;
    COrv7PlayMode::SetCurrentMissionId(c.nMission);
    pHub->m_camera.OnMissileChase(c.pTarget);
    EXPECT_EQ(director.GetState(), c.nMusic) << c.nMission;
  }
  EXPECT_STREQ(director.m_aMusic[0].szName, "SeamlessMs01_3");
  director.m_aMusic[0].ClearName();
  director.m_nState = -1;
  COrv7PlayMode::SetCurrentMissionId(nMission);
}

namespace {

// The effect library's side of the object effects: the point and aircraft effects started and the
// handles stopped, in order.
struct EffectBridge : IOrv7ObjEffectBridge {
  bool Exists() override { return true; }
  int32_t StartAircraftEffect(int32_t n, COrv7ObjBase* p, float, bool) override {
    aircraft.push_back({n, p});
    return 100 + n;
  }
  int32_t StartPointEffect(int32_t n, COrv7ObjBase* p, bool) override {
    started.push_back({n, p});
    return 1;
  }
  int32_t StartPointEffectWithSkill(int32_t, COrv7ObjBase*, bool) override { return -1; }
  int32_t StartEffectAt(int32_t, float, float, float, float) override { return -1; }
  int32_t StartArmsEffect(int32_t, COrv7ObjBase*) override { return -1; }
  void StopEffect(int32_t h) override { stopped.push_back(h); }
  void FadeOutEffect(int32_t) override {}
  void StopObjectEffects(COrv7ObjBase*) override {}
  void ClearPointGroup(COrv7ObjBase*, int32_t) override {}
  bool IsNearEffect(const COrv7ObjBase*) override { return false; }
  bool IsInExplosionRange(const COrv7ObjBase*) override { return false; }
  void PlayExplosionSound(COrv7ObjBase*, int32_t) override {}
  void RecordEffectStart(COrv7ObjBase*, int32_t, int32_t) override {}
  void RecordEffectStop(COrv7ObjBase*, int32_t) override {}
  std::vector<std::pair<int32_t, const COrv7ObjBase*>> started, aircraft;
  std::vector<int32_t> stopped;
};

}  // namespace

// A launch of the player's class-25 special weapon starts the player effect's model effect 87 on
// the player's aircraft; another class, or another shooter, starts none.
TEST_F(ObjMissionUnitsTest, ThePlayersClass25LaunchStartsItsModelEffect87) {
  EffectBridge bridge;
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  ASSERT_NE(pPlane->m_effect.m_pPlayerEffect, nullptr);
  m->SetPlayer(pPlane.get());
  COrv7ObjBase* pOther = Place(0.0f, 0.0f);
  SetObjEffectBridge(&bridge);
  const struct {
    const COrv7ObjBase* pShooter;
    int32_t nClass;
    bool bStarted;
  } cases[] = {{pPlane.get(), 24, false}, {pOther, 25, false}, {pPlane.get(), 25, true}};
  for (const auto& c : cases) {
    bridge.started.clear();
    SMissionWeapon w;
    w.pOwner = c.pShooter;
    w.nClass = c.nClass;
    pHub->m_arms.OnGeneratorCreatedEvent(w);
    const std::vector<std::pair<int32_t, const COrv7ObjBase*>> expected =
        c.bStarted ? std::vector<std::pair<int32_t, const COrv7ObjBase*>>{{87, pPlane.get()}}
                   : std::vector<std::pair<int32_t, const COrv7ObjBase*>>{};
    EXPECT_EQ(bridge.started, expected) << c.nClass;
  }
  SetObjEffectBridge(nullptr);
  m->SetPlayer(nullptr);
}

// The player's pursuit start starts its DFM effect 52 on the player's aircraft; the pursuit's
// release stops it.
TEST_F(ObjMissionUnitsTest, ThePlayersPursuitStartsItsDfmEffectAndTheReleaseStopsIt) {
  EffectBridge bridge;
  auto pPlane = std::make_unique<COrv7ObjPlayerPlane>();
  m->SetPlayer(pPlane.get());
  COrv7ObjBase* pTarget = Place(0.0f, 800.0f);
  SetObjEffectBridge(&bridge);
  pHub->m_dfm.OnDfmStart(pPlane.get(), pTarget, 0, nullptr, nullptr);
  using Started = std::vector<std::pair<int32_t, const COrv7ObjBase*>>;
  EXPECT_EQ(bridge.aircraft, (Started{{52, pPlane.get()}}));
  EXPECT_TRUE(bridge.stopped.empty());
  pHub->m_dfm.OnPursuitRelease(pPlane.get(), pTarget);
  EXPECT_EQ(bridge.stopped, std::vector<int32_t>{152});
  // Another aircraft's pursuit leaves the player's effects alone.
  bridge.aircraft.clear();
  pHub->m_dfm.OnDfmStart(pTarget, pPlane.get(), 0, nullptr, nullptr);
  EXPECT_TRUE(bridge.aircraft.empty());
  SetObjEffectBridge(nullptr);
  m->SetPlayer(nullptr);
}

// A respawn at a position ends with the respawn reset: the cameras start afresh (the view reset)
// with the game director current, whichever director the respawn found.
TEST_F(ObjMissionUnitsTest, ARespawnsResetStartsTheCamerasAfreshWithTheGameDirector) {
  COrv7CameraManager::Create();
  COrv7CameraManager* pCameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(pCameras, nullptr);
  pCameras->SelectDirector(1);
  ASSERT_EQ(pCameras->GetCurrentDirector(), &pCameras->m_replayDirector);
  pCameras->m_view.m_vAnchor = {100.0f, 200.0f, 300.0f, 1.0f};
  pHub->m_online.OnRespawnAtPosition(COrv7MissionOnlineEvent::RespawnPoint{}, 0.0f);
  EXPECT_EQ(pCameras->GetCurrentDirector(), &pCameras->m_gameDirector);
  // The view itself starts again, not only the director.
  EXPECT_EQ(pCameras->m_view.GetAnchorPosition().x, 0.0f);
  EXPECT_EQ(pCameras->m_view.GetAnchorPosition().z, 0.0f);
  COrv7CameraManager::Destroy();
}
