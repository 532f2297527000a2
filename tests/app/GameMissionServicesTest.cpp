// The game's mission services over the player of the current object manager: the checkpoint
// store's 16-byte player record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/EngineHooks.h"
#include "engine/input/InputFixture.h"
#include "fakes/EquipmentSlotFake.h"
#include "game/hud/Hud.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionServices.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/MissionOnline.h"
#include "online/RespawnControl.h"
#include "save/ProfileManager.h"
#include "ui/UICtrlDlg.h"
#include "ui/UIManager.h"

namespace {

void PutFloat(uint8_t* p, float f) { std::memcpy(p, &f, sizeof(f)); }
void PutInt(uint8_t* p, int32_t n) { std::memcpy(p, &n, sizeof(n)); }

// The record holds the hit points and the missile, flare and special-weapon counts; a record from
// save data with hit points outside (0, the maximum] restores the maximum, and counts beyond a
// slot's capacity its capacity.
TEST(GameMissionServicesTest, ThePlayersCheckpointRecordComesBackAndABadOneWithinTheAircraftsLimits) {
  InstallMissionServices();
  COrv7MissionServices& services = COrv7MissionServices::Get();
  ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
  ORV::COrv7ObjManager objects;
  ORV::SetCurrentObjManager(&objects);
  uint8_t ab[16] = {};
  EXPECT_FALSE(services.SavePlayerCheckpoint(ab)) << "no player";

  const uint32_t uMissionWord = COrv7PlayMode::GetMissionWord(), uOnlineWord = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, 0);
  COrv7PlayRecord::SetDifficulty(2);
  ORV::COrv7ObjPlayerPlane player;
  CEquipmentSlotFake missile(0, COrv7ObjEquipment::kMissile), flare(0, COrv7ObjEquipment::kFlare);
  player.m_weapons.m_pMissile = &missile;
  player.m_weapons.m_pFlare = &flare;
  player.m_life.m_fMaxHp = 100.0f;
  player.m_life.m_fHitPoints = 80.0f;
  missile.SetCount(40);
  flare.SetCount(12);
  objects.SetPlayer(&player);
  ASSERT_TRUE(services.SavePlayerCheckpoint(ab));
  player.m_life.m_fHitPoints = 10.0f;
  missile.SetCount(0);
  flare.SetCount(0);
  services.RestorePlayerCheckpoint(ab);
  EXPECT_EQ(player.m_life.m_fHitPoints, 80.0f);
  EXPECT_EQ(missile.GetRemainingAmmo(), 40u);
  EXPECT_EQ(flare.GetRemainingAmmo(), 12u);

  const float afBad[] = {NAN, INFINITY, -5.0f, 0.0f, 1e9f};
  for (float f : afBad) {
    player.m_life.m_fHitPoints = 10.0f;
    PutFloat(ab, f);
    PutInt(ab + 4, 1 << 30);
    PutInt(ab + 8, -7);
    services.RestorePlayerCheckpoint(ab);
    EXPECT_EQ(player.m_life.m_fHitPoints, 100.0f) << f;
    EXPECT_EQ(missile.GetRemainingAmmo(), missile.GetMaxAmmo()) << f;
    EXPECT_EQ(flare.GetRemainingAmmo(), 0u) << f;
  }

  objects.SetPlayer(nullptr);
  player.m_weapons.m_pMissile = nullptr;
  player.m_weapons.m_pFlare = nullptr;
  ORV::SetCurrentObjManager(pSaved);
  COrv7PlayMode::SetWords(uMissionWord, uOnlineWord);
  COrv7PlayRecord::SetDifficulty(1);
}

// A retry or a continue from the checkpoint destroys again the object of a slot removed before
// it; a slot out of range, an empty slot or an object already out of play is left alone.
TEST(GameMissionServicesTest, AnObjectRemovedBeforeTheCheckpointIsDestroyedAgain) {
  InstallMissionServices();
  COrv7MissionServices& services = COrv7MissionServices::Get();
  ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
  ORV::COrv7ObjManager objects;
  ORV::SetCurrentObjManager(&objects);
  ORV::COrv7ObjBase target;
  target.m_life.m_fMaxHp = target.m_life.m_fHitPoints = 100.0f;
  const int32_t nSlot = objects.RegisterObj(&target, ORV::kObjIdAnyFree);
  ASSERT_GE(nSlot, 0);
  target.Activate();
  ASSERT_TRUE(target.m_life.IsAlive());
  services.DestroyObjectAgain(-1, 3600.0f);
  services.DestroyObjectAgain(ORV::COrv7ObjManager::kSlots, 3600.0f);
  services.DestroyObjectAgain(nSlot + 1, 3600.0f);
  EXPECT_TRUE(target.m_life.IsAlive());
  services.DestroyObjectAgain(nSlot, 3600.0f);
  EXPECT_TRUE(target.m_life.IsDead());
  services.DestroyObjectAgain(nSlot, 3600.0f);  // already dead: nothing more
  EXPECT_TRUE(target.m_life.IsDead());
  objects.UnregisterObj(&target, nSlot);
  ORV::SetCurrentObjManager(pSaved);
}

// Resuming at the checkpoint, each member of a computer-controlled unit of type 2 still in play
// takes the time since the unit appeared; a unit of another type, a missing unit or a time that is
// not a number changes nothing, and the unit's reset forgets the times.
TEST(GameMissionServicesTest, TheMembersOfAUnitStillInPlayTakeTheTimeSinceItAppeared) {
  InstallMissionServices();
  COrv7MissionServices& services = COrv7MissionServices::Get();
  ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  uint8_t abNpc[ORV::kUnitRecordBytes] = {}, abOther[ORV::kUnitRecordBytes] = {};
  abNpc[84] = 2;
  abOther[84] = 1;
  ORV::COrv7Unit npc, other;
  npc.SetRecord(abNpc, sizeof abNpc);
  other.SetRecord(abOther, sizeof abOther);
  npc.m_nMembers = other.m_nMembers = 3;
  ASSERT_EQ(units.GetUnit(200), nullptr);
  ASSERT_EQ(units.GetUnit(201), nullptr);
  units.SetUnit(200, &npc);
  units.SetUnit(201, &other);
  services.SetUnitElapsed(200, 42.5f);
  services.SetUnitElapsed(201, 42.5f);
  services.SetUnitElapsed(202, 42.5f);  // no unit there
  services.SetUnitElapsed(-1, 42.5f);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(npc.GetMemberElapsed(i), 42.5f) << i;
    EXPECT_EQ(other.GetMemberElapsed(i), 0.0f) << i;
  }
  EXPECT_EQ(npc.GetMemberElapsed(3), 0.0f);
  services.SetUnitElapsed(200, NAN);
  services.SetUnitElapsed(200, -1.0f);
  EXPECT_EQ(npc.GetMemberElapsed(1), 42.5f);
  npc.Reset();
  EXPECT_EQ(npc.GetMemberElapsed(1), 0.0f);
  units.SetUnit(200, nullptr);
  units.SetUnit(201, nullptr);
}

}  // namespace

namespace {

// The online end countdown's end raises its mission event on the running mission's hub: the
// restart from the checkpoint for outcome 1.
TEST(GameMissionServicesTest, TheOnlineEndCountdownRaisesItsEventOnTheMissionsHub) {
  InstallMissionServices();
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  ASSERT_NE(pHub, nullptr);
  COrv7MissionOnline::Reset();
  COrv7PlayMode::Set(false, true, true);  // online, a member (no authority: nothing is sent)
  const int32_t nBefore = pHub->GetRaiseCount(COrv7MissionEvent::kRestartFromCheckpoint);
  COrv7MissionOnline::StartEndCountdown(1, 7.0f);
  COrv7MissionOnline::Update(0.016f);
  EXPECT_FALSE(COrv7MissionOnline::IsEndCountdownRunning());
  EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kRestartFromCheckpoint), nBefore + 1);
  COrv7MissionOnline::Reset();
  COrv7PlayMode::Clear();
  COrv7MissionEvent::Destroy();
}

// The respawn waits on the running battle's respawn control: a member the host has not yet
// brought into play (its game state short of 6) or one whose wait still runs stays out; outside
// an online battle nothing holds it back.
TEST(GameMissionServicesTest, TheRespawnWaitsForTheRespawnControl) {
  InstallMissionServices();
  COrv7MissionServices& services = COrv7MissionServices::Get();
  static int32_t s_nState = 4;
  static const SOrv7RespawnWorld world = [] {
    SOrv7RespawnWorld w;
    w.pfnMemberGameState = [](int32_t) { return s_nState; };
    return w;
  }();
  COrv7RespawnControl control;
  const SOrv7RespawnWorld* pWorldBefore = COrv7RespawnControl::GetWorld();
  COrv7RespawnControl* pCurrentBefore = COrv7RespawnControl::GetCurrent();
  const uint32_t uMissionWord = COrv7PlayMode::GetMissionWord(), uOnlineWord = COrv7PlayMode::GetOnlineWord();
  COrv7RespawnControl::SetWorld(&world);
  COrv7RespawnControl::SetCurrent(nullptr);
  COrv7PlayMode::Set(false, true, true);
  EXPECT_TRUE(services.MayRespawn()) << "no battle's respawn control";
  COrv7RespawnControl::SetCurrent(&control);
  EXPECT_FALSE(services.MayRespawn()) << "taken in, not yet playing";
  s_nState = 6;
  EXPECT_TRUE(services.MayRespawn()) << "playing";
  control.GetPlayerRecord(-1)->uCountdown = COrv7RespawnControl::kRunning;
  control.GetPlayerRecord(-1)->fRemaining = 3.0f;
  EXPECT_FALSE(services.MayRespawn()) << "the wait runs";
  COrv7RespawnControl::SetCurrent(pCurrentBefore);
  COrv7RespawnControl::SetWorld(pWorldBefore);
  COrv7PlayMode::SetWords(uMissionWord, uOnlineWord);
  s_nState = 4;
}

// The running mission's state machine over the game's services and the real HUD, UI, respawn
// control and profile manager; what each test changes of them is put back at its end.
class GameMissionStateTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallMissionServices();
    uMissionWord = COrv7PlayMode::GetMissionWord();
    uOnlineWord = COrv7PlayMode::GetOnlineWord();
    COrv7MissionEvent::Create();
    pSavedHud = COrv7Hud::GetInstance();
    COrv7Hud::SetInstance(&hud);
    hud.Start();
    pSavedRespawn = COrv7RespawnControl::GetCurrent();
    manager.m_state.m_pMissionControl = &control;
  }
  void TearDown() override {
    manager.m_state.m_pMissionControl = nullptr;
    COrv7RespawnControl::SetCurrent(pSavedRespawn);
    COrv7Hud::SetInstance(pSavedHud);
    COrv7MissionEvent::Destroy();
    COrv7PlayMode::SetWords(uMissionWord, uOnlineWord);
    ORV::CGlobalTimer::GetInstance().m_bScaleLock = false;
  }
  uint32_t uMissionWord = 0, uOnlineWord = 0;
  COrv7Hud* pSavedHud = nullptr;
  COrv7RespawnControl* pSavedRespawn = nullptr;
  COrv7Hud hud;
  COrv7MissionControl control;
  COrv7MissionManager manager;
};

// An online co-op client's game over shows the tips screen's prompt at once (prompt kind 2) and
// the dialog controller's waiting icon, which goes as the game over ends; the host's keeps its
// prompt and shows no icon.
TEST_F(GameMissionStateTest, ACoopClientsGameOverPromptsAtOnceAndWaitsWithTheIconUntilItEnds) {
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  ui.Initialize(1);
  COrv7UICtrlDlg* pDlg = ui.GetDlgCtrl();
  ASSERT_NE(pDlg, nullptr);
  const struct {
    uint32_t uOnline;
    int32_t nPrompt;
    bool bIcon;
  } cases[] = {{COrv7PlayMode::kClient, 2, true}, {COrv7PlayMode::kHost, 1, false}};
  for (const auto& c : cases) {
    COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, c.uOnline);
    manager.Start(0);
    hud.GetDisplay().m_nPromptKind = 1;
    manager.m_state.Tran(&COrv7MissionState::StateGameOver, 0);
    ASSERT_TRUE(manager.m_state.IsGameOver());
    EXPECT_EQ(hud.GetDisplay().m_nPromptKind, c.nPrompt) << c.uOnline;
    EXPECT_EQ(pDlg->IsIconShown(1) != 0, c.bIcon) << c.uOnline;
    manager.m_state.Tran(&COrv7MissionState::StateRestart, 0);
    EXPECT_EQ(pDlg->IsIconShown(1), 0) << c.uOnline;
  }
  ui.Finalize();
}

// A co-op player whose aircraft is down sees the control's game-over message as the HUD's tips.
TEST_F(GameMissionStateTest, ThePlayerDownsMessageOpensTheHudsTips) {
  COrv7MissionServices& services = COrv7MissionServices::Get();
  services.ShowGameOverMessage(0);
  EXPECT_EQ(hud.GetParameter().TestFlag(COrv7HudParameter::kFlagTipsOpening), 0) << "no message";
  services.ShowGameOverMessage(140601);
  EXPECT_EQ(hud.GetParameter().TestFlag(COrv7HudParameter::kFlagTipsOpening), 1);
}

// In versus play the mission state steps the battle's respawn control once a frame; a member
// taken into the running battle comes back at once (its countdown starts at 0); every start
// resets the timers.
TEST_F(GameMissionStateTest, VersusPlayStepsTheRespawnControlAndAJoinerComesBackAtOnce) {
  COrv7RespawnControl respawn;
  COrv7RespawnControl::SetCurrent(&respawn);
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot, COrv7PlayMode::kHost);
  manager.Start(0);
  manager.m_state.Tran(&COrv7MissionState::StatePlay, 0);
  COrv7RespawnControl::SPlayer* pRecord = respawn.GetPlayerRecord(-1);
  ASSERT_NE(pRecord, nullptr);
  pRecord->uCountdown = COrv7RespawnControl::kRunning;
  pRecord->fRemaining = 3.0f;
  manager.Update(0.5f);
  EXPECT_FLOAT_EQ(pRecord->fRemaining, 2.5f) << "stepped by the play";
  manager.Start(1);
  EXPECT_EQ(pRecord->uCountdown & COrv7RespawnControl::kRunning, 0u) << "reset by the start";
  EXPECT_EQ(pRecord->fRemaining, 0.0f);

  COrv7MissionServices& services = COrv7MissionServices::Get();
  services.PrepareJoiningPlayer();
  services.StartLocalRespawn();
  EXPECT_EQ(respawn.GetRemaining(-1), 0.0f) << "the joiner waits for nothing";
  EXPECT_EQ(pRecord->uCountdown & COrv7RespawnControl::kRunning, 0u);
}

// A pending interrupt of the profile manager (a sign-out, a lost device) is a network problem of
// the online mission: it moves to the network-lost state.
TEST_F(GameMissionStateTest, AProfileInterruptPendingMovesTheOnlineMissionToNetworkLost) {
  COrv7PlayMode::SetWords(COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules, COrv7PlayMode::kHost);
  manager.Start(0);
  manager.m_state.Tran(&COrv7MissionState::StatePlay, 0);
  manager.Update(1.0f / 60.0f);
  ASSERT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StatePlay));
  CProfileManagerSteam& profile = GetProfileManager();
  const int32_t nSaved = profile.m_anPendingEvent[1];
  profile.m_anPendingEvent[1] = 4;
  manager.Update(1.0f / 60.0f);
  EXPECT_TRUE(manager.m_state.IsIn(&COrv7MissionState::StateNetworkLost));
  profile.m_anPendingEvent[1] = nSaved;
}

// The failed director's game-over camera reaches the mission hub's result-shown call (kind 1
// asks for HUD message 11).
TEST_F(GameMissionStateTest, TheFailureCameraTellsTheHubTheResultIsShown) {
  std::vector<uint32_t>& shown = COrv7MissionEventServices::Get().m_auHudMessages;
  shown.clear();
  COrv7MissionServices::Get().StartFailureCamera(1);
  EXPECT_EQ(shown, std::vector<uint32_t>{11u});
}

// A failure with a helicopter as the player aircraft (type value 3) adds bit 1 to its attribute
// status (an aeroplane's stays as it was); the failed director's release takes bit 0 off the
// player's control word.
TEST_F(GameMissionStateTest, AFailedHelicopterTakesAttributeStatusBitOneAndTheReleaseFreesTheControl) {
  ORV::COrv7ObjManager* pSaved = ORV::CurrentObjManager();
  ORV::COrv7ObjManager objects;
  ORV::SetCurrentObjManager(&objects);
  ORV::COrv7ObjPlayerHeli heli;
  ORV::COrv7ObjPlayerPlane plane;
  const struct {
    ORV::COrv7ObjBase* pPlayer;
    int32_t nType;
    uint32_t uStatus;
  } cases[] = {{&heli, 3, 0x2u}, {&plane, 0, 0u}};
  for (const auto& c : cases) {
    objects.SetPlayer(c.pPlayer);
    EXPECT_EQ(COrv7MissionServices::Get().GetPlayerTypeValue(), c.nType);
    control.Reset();
    ASSERT_TRUE(control.GameOver(1, 0));
    EXPECT_EQ(c.pPlayer->m_attribute.m_uStatus & 0x2u, c.uStatus) << c.nType;
  }
  plane.m_attribute.m_uControl = 0x11u;
  COrv7MissionServices::Get().ReleasePlayer();
  EXPECT_EQ(plane.m_attribute.m_uControl, 0x10u);
  objects.SetPlayer(nullptr);
  ORV::SetCurrentObjManager(pSaved);
}

// The restart state stops the controllers' vibration: a pad's two motors go to 0 at the next
// poll.
class GameMissionPadTest : public inputtest::InputTest {};

TEST_F(GameMissionPadTest, TheRestartStopsBothMotorsOfAConnectedPad) {
  InstallMissionServices();
  QxInputInitialize();
  xinputsim::Connect(0);
  QxInputUpdate();
  QxInputSetVibration(0, 0, 1.0f);
  QxInputSetVibration(0, 1, 0.5f);
  QxInputUpdate();
  ASSERT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 65535);
  COrv7MissionControl control;
  COrv7MissionManager manager;
  manager.m_state.m_pMissionControl = &control;
  manager.Start(0);
  manager.m_state.Tran(&COrv7MissionState::StateRestart, 0);
  QxInputUpdate();
  EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 0);
  EXPECT_EQ(xinputsim::Motors(0).wRightMotorSpeed, 0);
  manager.m_state.m_pMissionControl = nullptr;
}

// The mission hub's stops of the controllers' vibration reach the pads through the game's event
// services: the replay's start and end and the game over of reason 5 each put a connected pad's
// two motors to 0 at the next poll.
TEST_F(GameMissionPadTest, TheHubsReplayStatesAndTheFifthGameOverStopBothMotors) {
  InstallMissionServices();
  ORV::COrv7ObjMissionEvents::Install(true);
  QxInputInitialize();
  xinputsim::Connect(0);
  QxInputUpdate();
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  for (const int32_t nCase : {8, 9, -5}) {
    QxInputSetVibration(0, 0, 1.0f);
    QxInputSetVibration(0, 1, 0.5f);
    QxInputUpdate();
    ASSERT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 65535) << nCase;
    if (nCase > 0) pHub->m_state.Dispatch(nCase);
    else pHub->GameOver(-nCase, 1);
    QxInputUpdate();
    EXPECT_EQ(xinputsim::Motors(0).wLeftMotorSpeed, 0) << nCase;
    EXPECT_EQ(xinputsim::Motors(0).wRightMotorSpeed, 0) << nCase;
  }
  COrv7MissionEvent::Destroy();
  ORV::COrv7ObjMissionEvents::Install(false);
}

}  // namespace
