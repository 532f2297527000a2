/*
 * Drives the mission event hub against a recording services object: a test raises an event or
 * calls a hub method, then reads back the counts, packets, camera passes and script calls it left.
 * The fixture installs the services and script hooks, creates the hub before a test and undoes
 * this afterwards, because the play mode, mission id, services pointer and call log are shared by
 * the whole process. Roles are chosen by rewriting the play mode words, so the same call can be
 * checked as host, client, offline pilot or gunner. A derived fixture adds builders for objects
 * and impacts and aims at the object events behind the hub's m_obj.
 */
#include "game/mission/event/MissionEvent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/mission/TutorialControl.h"
#include "game/mission/event/MissionEventServices.h"
#include "sound/SoundDirector.h"

namespace {

using Hub = COrv7MissionEvent;
using Services = COrv7MissionEventServices;

// The hook lambdas capture nothing, so the log they append to has to live outside the fixture.
// Order matters: tests compare the whole vector, not just its contents.
std::vector<std::string> g_calls;

// A framework that counts its requests.
class Framework : public IOrv7GameFramework {
public:
  void RequestRestart() override { ++nRestarts; }
  void RequestCheckpointRestart() override { ++nCheckpointRestarts; }
  void ResetSubsystems() override {}
  // Stores into a member inherited from the interface, which the tests then read straight from the
  // fake.
  void SetEndCode(int32_t n) override { m_nEndCode = n; }
  int32_t nRestarts = 0;
  int32_t nCheckpointRestarts = 0;
};

// Fake objects of the event tests: an address names one, its info is the test's.
class ObjectServices : public Services {
public:
  // Looks up by address alone and never reads through the pointer. For an unregistered object it
  // returns false and leaves *pOut untouched.
  bool GetObjectInfo(const ORV::COrv7ObjBase* p, SMissionObjectInfo* pOut) override {
    auto it = objects.find(p);
    if (it == objects.end()) return false;
    *pOut = it->second;
    return true;
  }
  ORV::COrv7ObjBase* GetPlayerObject() override { return pPlayer; }
  // The id is matched against nSlot, so a test links a victim to its killer by putting the
  // killer's slot into nKillerId. If two entries shared a slot, the one with the lower address
  // would win, as the map is ordered by key.
  ORV::COrv7ObjBase* FindObjectById(int32_t nId) override {
    for (auto& [p, i] : objects)
      if (i.nSlot == nId) return const_cast<ORV::COrv7ObjBase*>(p);
    return nullptr;
  }
  // An index outside 0 to 15 yields null instead of reading past the array.
  ORV::COrv7ObjBase* GetMemberObject(int32_t n) override { return n >= 0 && n < 16 ? apMembers[n] : nullptr; }
  std::map<const ORV::COrv7ObjBase*, SMissionObjectInfo> objects;
  ORV::COrv7ObjBase* pPlayer = nullptr;
  ORV::COrv7ObjBase* apMembers[16] = {};
};

// Makes a distinct, 16-byte aligned address out of a small number: Obj(3) is address 48, and
// Obj(0) is null. No object exists there, so the result may be compared and used as a key but
// never dereferenced.
ORV::COrv7ObjBase* Obj(uintptr_t n) { return reinterpret_cast<ORV::COrv7ObjBase*>(n * 16); }

// Turns a script call into one comparable string by undoing the factor 16 of Obj: "OnObjDamage"
// with Obj(2) and Obj(1) becomes "OnObjDamage 2 1". A null object adds nothing to the text.
std::string Name(const char* psz, ORV::COrv7ObjBase* a = nullptr, ORV::COrv7ObjBase* b = nullptr) {
  std::string s = psz;
  if (a) s += " " + std::to_string(reinterpret_cast<uintptr_t>(a) / 16);
  if (b) s += " " + std::to_string(reinterpret_cast<uintptr_t>(b) / 16);
  return s;
}

class MissionEventTest : public ::testing::Test {
protected:
  // The starting point is an offline pilot mission with no current mission id; tests that need
  // another role call Gunner, Client or Host afterwards. Services and hooks are in place before
  // the hub is created.
  void SetUp() override {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
    COrv7PlayMode::SetCurrentMissionId(-1);
    services.Clear();
    Services::SetInstance(&services);
    g_calls.clear();
    Hub::ScriptHooks hooks;
    // All three hooks report true, so the tests here exercise only handlers that say they
    // succeeded.
    hooks.pfnCall = [](const char* p) {
      g_calls.push_back(p);
      return true;
    };
    hooks.pfnCallObj = [](const char* p, ORV::COrv7ObjBase* a) {
      g_calls.push_back(Name(p, a));
      return true;
    };
    hooks.pfnCallObj2 = [](const char* p, ORV::COrv7ObjBase* a, ORV::COrv7ObjBase* b) {
      g_calls.push_back(Name(p, a, b));
      return true;
    };
    Hub::SetScriptHooks(hooks);
    pHub = Hub::Create();
  }
  void TearDown() override {
    // Mirrors SetUp in reverse: the hub goes first, while hooks and services are still installed.
    // The services pointer must then be cleared, since it points at a member of this fixture,
    // which dies with the test.
    Hub::Destroy();
    Hub::SetScriptHooks({});
    Services::SetInstance(nullptr);
    COrv7PlayMode::Setup();
    COrv7PlayMode::SetCurrentMissionId(-1);
  }
  // A gunner mission is expressed by leaving out the pilot bit. The second word is 0, so this also
  // puts the game offline.
  void Gunner() { COrv7PlayMode::SetWords(COrv7PlayMode::kMissionRules, 0); }
  // Client and Host keep the same first word as SetUp and differ only in the online word, which
  // decides who has authority to send.
  void Client() { COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kClient); }
  void Host() { COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost); }

  ObjectServices services;
  Hub* pHub = nullptr;
};

TEST_F(MissionEventTest, CreateReplacesTheHubAndDestroyClearsIt) {
  // A second Create with no Destroy in between. The pointer taken in SetUp is not used again until
  // pHub is assigned afresh below.
  Hub* pSecond = Hub::Create();
  EXPECT_EQ(Hub::GetInstance(), pSecond);
  Hub::Destroy();
  EXPECT_EQ(Hub::GetInstance(), nullptr);
  pHub = Hub::Create();
  Framework fw;
  pHub->SetFramework(&fw);
  EXPECT_EQ(pHub->m_state.m_pFramework, &fw) << "the state part keeps its own copy";
}

TEST_F(MissionEventTest, RestartsBeforeTheFrameworkOnlyStopTheVibration) {
  pHub->Raise(Hub::kRestart);
  EXPECT_EQ(services.GetCount(Services::kVibrationStopped), 1);
  EXPECT_EQ(services.GetCount(Services::kSoundStopped), 0);
  EXPECT_EQ(services.GetCount(Services::kRadioReset), 0);
  Framework fw;
  pHub->SetFramework(&fw);
  pHub->Raise(Hub::kRestart);
  pHub->Raise(Hub::kRestartFromCheckpoint);
  EXPECT_EQ(fw.nRestarts, 1);
  EXPECT_EQ(fw.nCheckpointRestarts, 1);
  EXPECT_TRUE(services.m_bSoundFullReset);
  EXPECT_TRUE(services.m_bRadioFromCheckpoint);
  // One from the raise without a framework plus one for each of the two restarts after it; the
  // services are not cleared in between.
  EXPECT_EQ(services.GetCount(Services::kVibrationStopped), 3);
  // The ends: results 1, 2 and 3.
  struct Case {
    uint32_t uEvent;
    int32_t nCode;
  } const ends[] = {{Hub::kAllPhasesDone, 1}, {Hub::kEndQuit, 2}, {Hub::kEndRetry, 3}};
  // Each end event overwrites the code left by the one before, so one framework serves all three
  // cases.
  for (const Case& c : ends) {
    pHub->Raise(c.uEvent);
    EXPECT_EQ(fw.m_nEndCode, c.nCode) << c.uEvent;
  }
}

TEST_F(MissionEventTest, NumberedHandlersCarryTheObjectiveNumberPlusOne) {
  COrv7MissionManager::Create();
  COrv7FlightMissionControl control;
  g_pMissionManager->m_state.m_pMissionControl = &control;
  // The objective number counts from 0, while handler names count from 1 with two digits: 0 gives
  // OnAltLimit01 and 11 gives OnAltLimit12.
  control.m_nObjective = 0;
  pHub->Raise(Hub::kAltitudeLimit);
  control.m_nObjective = 11;
  pHub->Raise(Hub::kAltitudeLimit);
  pHub->Raise(Hub::kConeRadar);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"OnAltLimit01", "OnAltLimit12", "OnEnterConeRader12"}));
  EXPECT_EQ(services.m_nLastCue, 1038) << "the cone-radar alert";
  g_calls.clear();
  // Tries both ends of the ignored range: the first number past the handled events and the largest
  // unsigned value, which would turn into -1 if it were compared as signed.
  pHub->Raise(Hub::kRaiseNumbers);
  pHub->Raise(0xFFFFFFFFu);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(services.GetCount(Services::kVibrationStopped), 0) << "25 and above do nothing";
  // The control is a local of this test, so the manager must let go of it before being destroyed.
  g_pMissionManager->m_state.m_pMissionControl = nullptr;
  COrv7MissionManager::Destroy();
}

TEST_F(MissionEventTest, GunnerGameOverOfMessage70401RequestsItsSequenceAndHostsReportIt) {
  Gunner();
  // The tips value takes part in choosing the camera pass: with 2 this message gets its own
  // sequence, with 4 further down it gets the gunner pass.
  services.m_nTipsValue = 2;
  pHub->GameOver(0, 70401);
  ASSERT_EQ(services.m_passes.size(), 1u);
  EXPECT_TRUE(services.m_abPassSequence[0]);
  // All three views share one name and one priority here, unlike the fall sequence of mission 19,
  // which has a name and priority per view.
  for (int32_t v = 0; v < 3; ++v) {
    EXPECT_STREQ(services.m_passes[0].aszName[v], "CAMERA_PASS_EVENT_SEQUENCE_MS07_GAME_OVER");
    EXPECT_EQ(services.m_passes[0].anPriority[v], 208);
  }
  EXPECT_EQ(services.m_nRadioEndCode, 2);
  EXPECT_EQ(services.m_uLastUnitMark, 2u) << "other teams' units get action flag 2";
  ASSERT_EQ(services.CountPackets(Hub::kPacketMission), 1) << "offline play has authority";
  const std::vector<uint8_t>& p = services.m_packets[0].payload;
  // Four 32-bit integers. The size check has to stop the test on failure, because the copy below
  // reads all 16 bytes. The last integer is the message number given to GameOver.
  ASSERT_EQ(p.size(), 16u);
  int32_t an[4];
  std::memcpy(an, p.data(), sizeof(an));
  EXPECT_EQ(an[0], 1);
  EXPECT_EQ(an[1], 0);
  EXPECT_EQ(an[2], 0);
  EXPECT_EQ(an[3], 70401);
  // A client shows the same, and sends nothing.
  services.Clear();
  // The words are written out because Client() would set the pilot bit again and end the gunner
  // mission. The last part of the test still runs with these words.
  COrv7PlayMode::SetWords(COrv7PlayMode::kMissionRules, COrv7PlayMode::kClient);
  pHub->GameOver(0, 70401);
  EXPECT_EQ(services.m_passes.size(), 1u);
  EXPECT_EQ(services.CountPackets(Hub::kPacketMission), 0);
  // Tips value 4 in a gunner mission takes the gunner pass.
  services.Clear();
  services.m_nTipsValue = 4;
  pHub->GameOver(0, 70401);
  ASSERT_EQ(services.m_passes.size(), 1u);
  EXPECT_STREQ(services.m_passes[0].aszName[0], "CAMERA_PASS_GUNNER_GAME_OVER");
}

TEST_F(MissionEventTest, GameOverReasons) {
  // A row gives the reason and what it must leave behind. Reason 2, for example, expects HUD
  // message 11, no pass, radio end code 3, one game over camera and one halt of the units. A 0
  // under uHud means no message at all, and a 0 under nRadio also means no game over sound.
  struct Case {
    int32_t nReason;
    uint32_t uHud;
    int32_t nPasses, nRadio, nCamera, nHalts;
  } const cases[] = {{1, 15, 1, 4, 0, 0}, {5, 11, 1, 5, 0, 0}, {6, 11, 0, 1, 0, 0}, {2, 11, 0, 3, 1, 1},
                     {9, 11, 0, 3, 1, 1}, {10, 0, 0, 0, 0, 0}};
  // One hub takes all the reasons in turn, so an earlier game over must not block a later one.
  // Only the recorded results are cleared between them.
  for (const Case& c : cases) {
    services.Clear();
    pHub->GameOver(c.nReason, 5);
    EXPECT_EQ(services.m_auHudMessages.empty() ? 0u : services.m_auHudMessages[0], c.uHud) << c.nReason;
    EXPECT_EQ(static_cast<int32_t>(services.m_passes.size()), c.nPasses) << c.nReason;
    EXPECT_EQ(services.m_nRadioEndCode, c.nRadio) << c.nReason;
    EXPECT_EQ(services.GetCount(Services::kGameOverCamera), c.nCamera) << c.nReason;
    EXPECT_EQ(services.GetCount(Services::kUnitsHalted), c.nHalts) << c.nReason;
    EXPECT_EQ(services.GetCount(Services::kSoundGameOver), c.nRadio ? 1 : 0) << c.nReason;
    // The message number reaches the tips for each reason in the table, even for 10, which
    // produces nothing else checked here.
    EXPECT_EQ(services.m_nLastTips, 5) << c.nReason;
  }
  services.Clear();
  pHub->GameOver(5, 5);
  EXPECT_EQ(services.m_anCameraEvents, std::vector<int32_t>{56});
}

TEST_F(MissionEventTest, StartObjectivesRunsItsStepsInOrderAndOnlyMission19Objective6Falls) {
  COrv7PlayMode::SetCurrentMissionId(19);
  // A nonzero mode, so that restoring it can be told apart from merely resetting it.
  services.m_nReplayMode = 3;
  pHub->StartObjectives(6);
  // Again the number plus one: objective 6 calls the handler named 07.
  EXPECT_EQ(g_calls, std::vector<std::string>{"OnObjectives07Start"});
  EXPECT_EQ(services.m_anSendStates, std::vector<int32_t>{1});
  EXPECT_EQ(services.GetCount(Services::kSendStatePopped), 1);
  EXPECT_EQ(services.m_nReplayMode, 3) << "the record mode is restored";
  EXPECT_EQ(services.m_nLastObjective, 6);
  EXPECT_EQ(services.GetCount(Services::kRadioObjectivesStart), 1);
  EXPECT_EQ(services.GetCount(Services::kSoundObjectiveStart), 1);
  EXPECT_EQ(services.m_anStatistics, std::vector<int32_t>{Services::kStatObjectiveStart});
  EXPECT_EQ(services.m_nLastVibration, 85);
  ASSERT_EQ(services.m_passes.size(), 1u);
  const char* const names[] = {"CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL", "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL_COCKPIT",
                               "CAMERA_PASS_EVENT_SEQUENCE_MS14_FALL_HUD"};
  // The priorities rise with the view: 225, 226 and 227.
  for (int32_t v = 0; v < 3; ++v) {
    EXPECT_STREQ(services.m_passes[0].aszName[v], names[v]);
    EXPECT_EQ(services.m_passes[0].anPriority[v], 225 + v);
  }
  EXPECT_EQ(services.GetCount(Services::kDisturbance), 1);
  EXPECT_TRUE(services.m_uHudDisplayFlags & 0x200000u);
  // Two near misses, the right mission with the wrong objective and the reverse, show that both
  // must match before anything falls.
  for (auto [nMission, nObjective] : {std::pair{19, 5}, std::pair{20, 6}}) {
    services.Clear();
    COrv7PlayMode::SetCurrentMissionId(nMission);
    pHub->StartObjectives(nObjective);
    EXPECT_TRUE(services.m_passes.empty()) << nMission << " " << nObjective;
    EXPECT_EQ(services.GetCount(Services::kVibrationPlayed), 0) << nMission << " " << nObjective;
    EXPECT_EQ(services.GetCount(Services::kDisturbance), 0);
  }
}

TEST_F(MissionEventTest, AClientsFocusComesOnlyFromTheHostWithHalfASecondLess) {
  Client();
  // The mask 0x3 carries both flags, which arrive below as bFlagA and bFlagB.
  pHub->OnRemoteFocusStart(false, Obj(3), 10.0f, 2.0f, 8, 0x3, 77);
  EXPECT_EQ(services.GetCount(Services::kFocusStarted), 0) << "a start from another peer is dropped";
  pHub->OnRemoteFocusStart(true, Obj(3), 10.0f, 2.0f, 8, 0x3, 77);
  ASSERT_EQ(services.GetCount(Services::kFocusStarted), 1);
  EXPECT_FLOAT_EQ(services.m_focus.fTimeLimit, 9.5f);
  EXPECT_TRUE(services.m_focus.bFlagA && services.m_focus.bFlagB);
  EXPECT_EQ(services.m_focus.uId, 77u);
  // 0.25 less half a second would be -0.25, so the limit stops at 0.
  pHub->OnRemoteFocusStart(true, Obj(3), 0.25f, 2.0f, 8, 0, 78);
  EXPECT_FLOAT_EQ(services.m_focus.fTimeLimit, 0.0f);
  EXPECT_EQ(services.CountPackets(Hub::kPacketFocusStart), 0) << "a client never sends the start";
  // The objectives update likewise.
  pHub->OnRemoteObjectivesUpdate(false, 4);
  EXPECT_EQ(services.GetCount(Services::kObjectiveShown), 0);
  pHub->OnRemoteObjectivesUpdate(true, 4);
  EXPECT_EQ(services.m_nLastObjective, 4);
  EXPECT_EQ(services.CountPackets(Hub::kPacketObjectives), 0);
  // The host sends both.
  Host();
  services.Clear();
  services.objects[Obj(3)].nSlot = 12;
  // The local calls, as opposed to the OnRemote ones above, are what the host uses; each sends its
  // packet as well as acting locally.
  pHub->StartFocus(Obj(3), 10.0f, 2.0f, 8, true, false, 77);
  pHub->UpdateObjectives(4);
  EXPECT_EQ(services.CountPackets(Hub::kPacketFocusStart), 1);
  EXPECT_EQ(services.GetCount(Services::kDfmBreakOff), 1);
  EXPECT_EQ(services.CountPackets(Hub::kPacketObjectives), 1);
}

TEST_F(MissionEventTest, AFocusSuccessWhileRunningShowsTheDemoScreensAndOnceDoneCallsTheHandler) {
  services.pPlayer = Obj(1);
  services.objects[Obj(1)] = SMissionObjectInfo();
  services.m_focus.pTarget = Obj(3);
  services.m_focus.fTimeLimit = 5.0f;
  services.m_focus.bFlagB = true;
  // State 1 is a focus still running: success shows the screens and sends the result, but the
  // script handler has to wait.
  services.m_nFocusState = 1;
  pHub->OnFocusSuccess(77);
  EXPECT_EQ(services.m_anDemoScreens, (std::vector<int32_t>{4, 6}));
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(services.CountPackets(Hub::kPacketFocusResult), 1);
  EXPECT_EQ(services.m_packets[0].uDestination, 0xE0);
  services.Clear();
  services.m_focus.pTarget = Obj(3);
  // With state 2 the same call does the opposite: no demo screens, and the handler runs with the
  // focus target.
  services.m_nFocusState = 2;
  pHub->OnFocusSuccess(77);
  EXPECT_TRUE(services.m_anDemoScreens.empty());
  EXPECT_EQ(g_calls, std::vector<std::string>{Name("OnFocusSuccessfulEvent", Obj(3))});
}

TEST_F(MissionEventTest, OnlyAPositiveKillFlagValueChangesTheMusic) {
  COrv7SoundDirector* pDirector = COrv7SoundDirector::Create();
  // An arbitrary marker; the test only watches whether it survives.
  pDirector->m_nState = 7;
  const NameHash uKill = CalcCrc32("03_flag_kill_en_fighter");
  // The value is the last argument. The 1 before it does not count, so this call must leave the
  // state at 7.
  pHub->OnFlagChanged(uKill, 0, 1, 0);
  EXPECT_EQ(pDirector->m_nState, 7) << "value 0 leaves the music";
  pHub->OnFlagChanged(CalcCrc32("another"), 0, 0, 1);
  EXPECT_EQ(pDirector->m_nState, 7);
  pHub->OnFlagChanged(uKill, 0, 0, 1);
  EXPECT_EQ(pDirector->m_nState, -1) << "music event 20 stops the main track";
  COrv7SoundDirector::Destroy();
}

TEST_F(MissionEventTest, MissionResultAndClearNoticesGoOnlyWithAuthority) {
  Host();
  // The three host calls together leave one packet of kind 2, one of kind 3 and two halts; the
  // second argument of CountPackets narrows the count to one kind.
  pHub->OnMissionResult(false);
  pHub->OnMissionResult(true);
  pHub->NotifyMissionClear();
  EXPECT_EQ(services.CountPackets(Hub::kPacketMission, 2), 1);
  EXPECT_EQ(services.CountPackets(Hub::kPacketMission, 3), 1);
  EXPECT_EQ(services.GetCount(Services::kEndMarkedUnitsHalted), 2);
  services.Clear();
  Client();
  pHub->OnMissionResult(false);
  pHub->NotifyMissionClear();
  EXPECT_EQ(services.CountPackets(Hub::kPacketMission), 0);
}

// The object events.

class MissionObjEventTest : public MissionEventTest {
protected:
  // Creates the entry or reuses the one already at that number, keeping fields it does not set, so
  // a loop must write every field it varies. The returned reference stays valid while more objects
  // are added, as map entries do not move.
  SMissionObjectInfo& Add(uintptr_t n, int32_t nTeam, int32_t nPlayerNumber) {
    SMissionObjectInfo& i = services.objects[Obj(n)];
    i.nSlot = static_cast<int32_t>(n);
    i.nTeam = nTeam;
    i.nPlayerNumber = nPlayerNumber;
    return i;
  }
  // An impact of the kind by the attacker (null none) on the object at slot n.
  static SMissionImpact Hit(int32_t nKind, ORV::COrv7ObjBase* pAttacker, uintptr_t nTarget = 0) {
    SMissionImpact m;
    m.nDamageKind = nKind;
    m.pAttacker = pAttacker;
    m.pAircraft = nTarget ? Obj(nTarget) : nullptr;
    for (size_t k = 0; k < SMissionImpact::kSize; ++k) m.auRecord[k] = static_cast<uint8_t>(k + nTarget);
    return m;
  }
};

TEST_F(MissionObjEventTest, KillFeedKinds) {
  // The expected kinds depend on the victim's team first, then on cause and killer. On the own
  // team a player's kill gives 2, a bot or no killer 3, and self-destruction 4. Another team's
  // player gives 1, except in game type 2, where only the local player's kill does and another
  // player's gives 2. Another team's bot gives no entry.
  struct Case {
    const char* pszName;
    int32_t nVictimTeam;
    bool bVictimBot;
    int32_t nKiller;  // object of the killer, 0 none
    bool bKillerBot;
    uint32_t uCause;
    int32_t nGameType;
    std::vector<int32_t> kinds;
  };
  const std::vector<Case> cases = {
      {"own team, killed by a player", 0, false, 2, false, 0, 0, {2}},
      {"own team, killed by a bot", 0, false, 2, true, 0, 0, {3}},
      {"own team, no killer", 0, false, 0, false, 0, 0, {3}},
      {"own team, self-destroyed", 0, false, 0, false, kDestroyCauseSelf, 0, {4}},
      {"other team, killed by a player", 1, false, 2, false, 0, 0, {1}},
      {"other team, killed by a bot", 1, false, 2, true, 0, 0, {1}},
      {"other team bot", 1, true, 2, false, 0, 0, {}},
      {"other team, game type 2, killed by another player", 1, false, 2, false, 0, 2, {2}},
      {"other team, game type 2, killed by the local player", 1, false, 1, false, 0, 2, {1}},
  };
  class TeamServices : public ObjectServices {
  public:
    int32_t GetTeamGameType() override { return nGameType; }
    int32_t nGameType = 0;
  };
  for (const Case& c : cases) {
    // Fresh services for each case keep the feed free of earlier entries. They end with the loop
    // body, so the fixture's own must be installed again after the loop.
    TeamServices s;
    Services::SetInstance(&s);
    // The mission rules bit is left out here, unlike in SetUp, and the machine is the host.
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
    s.nGameType = c.nGameType;
    // Object 1 is the local player, 2 the possible killer and 3 the victim. All are registered in
    // each case; only the victim's nKillerId decides who did it, with -1 for nobody.
    s.pPlayer = Obj(1);
    SMissionObjectInfo& player = s.objects[Obj(1)];
    player.bPlayer = true;
    player.nSlot = 1;
    player.nPlayerNumber = 0;
    SMissionObjectInfo& killer = s.objects[Obj(2)];
    killer.nSlot = 2;
    killer.nPlayerNumber = 5;
    killer.bOtherPlayer = !c.bKillerBot;
    killer.bBot = c.bKillerBot;
    SMissionObjectInfo& victim = s.objects[Obj(3)];
    victim.nSlot = 3;
    victim.nTeam = c.nVictimTeam;
    victim.nPlayerNumber = 9;
    victim.bOtherPlayer = !c.bVictimBot;
    victim.bBot = c.bVictimBot;
    victim.nKillerId = c.nKiller ? c.nKiller : -1;
    pHub->m_obj.OnObjDestroyed(Obj(3), c.uCause);
    std::vector<int32_t> kinds;
    for (const Services::KillFeedEntry& e : s.m_killFeed) kinds.push_back(e.nKind);
    EXPECT_EQ(kinds, c.kinds) << c.pszName;
    // Kinds 3 and 4 name no player as killer, so only the others are checked for the victim's
    // number 9 in second place.
    if (!s.m_killFeed.empty() && c.kinds[0] != 3 && c.kinds[0] != 4) {
      EXPECT_EQ(s.m_killFeed[0].nSecond, 9) << c.pszName;
    }
  }
  Services::SetInstance(&services);
}

TEST_F(MissionObjEventTest, ASelfDestroyedPlayerHasNoGameOverCameraAndNoCameraEvent53) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  SMissionObjectInfo& player = Add(1, 0, 0);
  player.bPlayer = true;
  services.pPlayer = Obj(1);
  Add(2, 1, 4).bOtherPlayer = true;
  // The killer is already recorded before the first call, so it is the self-destroy cause alone
  // that holds back camera event 53.
  player.nKillerId = 2;
  pHub->m_obj.OnObjDestroyed(Obj(1), kDestroyCauseSelf);
  EXPECT_EQ(services.GetCount(Services::kGameOverCamera), 0);
  EXPECT_TRUE(services.m_anCameraEvents.empty());
  pHub->m_obj.OnObjDestroyed(Obj(1), 0);
  EXPECT_EQ(services.GetCount(Services::kGameOverCamera), 0);
  EXPECT_EQ(services.m_anCameraEvents, std::vector<int32_t>{53}) << "the killer becomes the event target";
  // With no killer to look at, the game over camera takes over. The count is still 0 from the two
  // calls before, so it ends at 1.
  player.nKillerId = -1;
  pHub->m_obj.OnObjDestroyed(Obj(1), 0);
  EXPECT_EQ(services.GetCount(Services::kGameOverCamera), 1);
}

TEST_F(MissionObjEventTest, DamageReachesTheScriptOnlyInGunnerMissions) {
  Add(1, 0, -1).bPlayer = true;
  Add(2, 1, -1);
  Add(3, 1, -1);
  // Pilot missions: never.
  pHub->m_obj.OnObjDamage(Obj(2), Hit(5, Obj(1)));
  // Bit 0x1 of uLife marks an object as destroyed. It stays set, so the gunner part below still
  // sees a dead player.
  services.objects[Obj(1)].uLife = 0x1;
  pHub->m_obj.OnObjDamage(Obj(1), Hit(5, nullptr));
  EXPECT_TRUE(g_calls.empty());
  Gunner();
  pHub->m_obj.OnObjDamage(Obj(2), Hit(COrv7MissionObjEvent::kSilentDamageKind, Obj(1)));
  EXPECT_TRUE(g_calls.empty()) << "damage kind 1001 calls no handler";
  pHub->m_obj.OnObjDamage(Obj(2), Hit(5, Obj(1)));
  services.objects[Obj(3)].uLife = 0x1;
  pHub->m_obj.OnObjDamage(Obj(3), Hit(5, Obj(1)));
  // The impact has no attacker, yet the handler is expected with object 1 twice: the damaged
  // player stands in for it. A dead player then gets OnPlayerDead where object 3 got OnObjDead,
  // each after its damage call.
  pHub->m_obj.OnObjDamage(Obj(1), Hit(5, nullptr));
  EXPECT_EQ(g_calls, (std::vector<std::string>{Name("OnObjDamage", Obj(2), Obj(1)), Name("OnObjDamage", Obj(3), Obj(1)),
                                               Name("OnObjDead", Obj(3)), Name("OnObjDamage", Obj(1), Obj(1)),
                                               Name("OnPlayerDead", Obj(1))}));
}

// Online, the death of the player's aircraft, or of a bot on the machine with authority, puts the
// impact's whole record into the online part's impact queue; nothing is sent at once.
TEST_F(MissionObjEventTest, AnOnlineDeathQueuesTheImpactRecord) {
  struct Case {
    const char* pszName;
    uint32_t uOnline;
    bool bPlayer, bBot, bDestroyed;
    bool bQueued;
  };
  const Case cases[] = {
      {"the player destroyed", COrv7PlayMode::kClient, true, false, true, true},
      {"the player damaged", COrv7PlayMode::kClient, true, false, false, false},
      {"the player offline", 0, true, false, true, false},
      {"a bot on the host", COrv7PlayMode::kHost, false, true, true, true},
      {"a bot on a client", COrv7PlayMode::kClient, false, true, true, false},
      {"another object on the host", COrv7PlayMode::kHost, false, false, true, false},
  };
  for (const Case& c : cases) {
    services.Clear();
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, c.uOnline);
    // The same entry is reused in each round, so both flags and the life word are written every
    // time.
    SMissionObjectInfo& i = Add(2, 0, 1);
    i.bPlayer = c.bPlayer;
    i.bBot = c.bBot;
    i.uLife = c.bDestroyed ? 0x1u : 0u;
    const SMissionImpact hit = Hit(5, Obj(3), 2);
    pHub->m_obj.OnObjDamage(Obj(2), hit);
    EXPECT_EQ(services.m_packets.size(), 0u) << c.pszName;
    // Must stop the test on a mismatch, because the first queued record is read right after it.
    ASSERT_EQ(services.m_queuedImpacts.size(), c.bQueued ? 1u : 0u) << c.pszName;
    if (c.bQueued)
      EXPECT_EQ(services.m_queuedImpacts[0], std::vector<uint8_t>(hit.auRecord, hit.auRecord + SMissionImpact::kSize))
          << c.pszName;
  }
}

TEST_F(MissionObjEventTest, PathEventsNeedAUnit) {
  Add(2, 1, -1);
  pHub->m_obj.OnPathEnd(Obj(2));
  pHub->m_obj.OnPathStart(Obj(2));
  EXPECT_TRUE(services.m_packets.empty());
  Host();
  // Now the object has a unit index and the machine is the host, and both the start and the end of
  // the path send a packet of type 41.
  services.objects[Obj(2)].nUnitIndex = 7;
  pHub->m_obj.OnPathStart(Obj(2));
  pHub->m_obj.OnPathEnd(Obj(2));
  EXPECT_EQ(services.CountPackets(41), 2) << "the co-op host sends both";
}

}  // namespace

// The helicopter's target snap and avoidance each count in their own word of the tutorial
// control and set bits 27 and 28 while they are waited for.
TEST_F(MissionObjEventTest, HelicopterSnapAndAvoidanceCountInTheTutorial) {
  COrv7MissionManager::Create();
  COrv7FlightMissionControl control;
  g_pMissionManager->m_state.m_pMissionControl = &control;
  COrv7TutorialControl* pTutorial = g_pMissionManager->GetTutorialControl();
  ASSERT_NE(pTutorial, nullptr);
  pTutorial->Reset();
  pHub->m_obj.OnHeliSnapTarget();
  // The count rises whether or not the tutorial is waiting; only the happened bit depends on an
  // earlier Wait. That is why the second snap gives count 2 and sets bit 27.
  EXPECT_EQ(pTutorial->nHeliSnapCount, 1);
  EXPECT_FALSE(pTutorial->HasHappened(27)) << "not waited for";
  pTutorial->Wait(27);
  pTutorial->Wait(28);
  pHub->m_obj.OnHeliSnapTarget();
  EXPECT_EQ(pTutorial->nHeliSnapCount, 2);
  EXPECT_TRUE(pTutorial->HasHappened(27));
  SMissionObjectInfo& heli = Add(5, 0, -1);
  heli.bPlayer = true;
  pHub->m_obj.OnHeliAvoidance(Obj(5), nullptr, 0);
  EXPECT_EQ(pTutorial->nHeliAvoidingCount, 1);
  // The snap count stays at 2 after an avoidance, which shows that the two do not share a counter.
  EXPECT_EQ(pTutorial->nHeliSnapCount, 2);
  EXPECT_TRUE(pTutorial->HasHappened(28));
  pTutorial->Reset();
  // As above, the local control is detached before the manager is destroyed.
  g_pMissionManager->m_state.m_pMissionControl = nullptr;
  COrv7MissionManager::Destroy();
}
