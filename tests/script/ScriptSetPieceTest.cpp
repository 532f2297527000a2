/*
 * Runs short Lua chunks against the Game, Tutorial, Radio, FlightPath and Test script modules and
 * checks the state they leave behind in the native objects. The fixture builds an object manager,
 * a script instance, a flight control and a mission manager, publishes them as the current
 * instances, and withdraws them after the test. Script calls find their targets through those
 * current pointers, so a test steers them by swapping the player object, the HUD, the play mode or
 * the mission control. The Lua VM and the radio manager outlive a single test, so state kept there
 * has to be reset or measured against a starting value.
 */
#include <gtest/gtest.h>

#include "fakes/MissionFlagListFake.h"
#include "../game/object/ConeTreeBuilder.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/ObjMissionItem.h"
#include <lua.hpp>

#include <cmath>
#include <memory>
#include <string>

#include "core/NameHash.h"
#include "file/resource/Resource.h"
#include "game/arms/ObjEquipment.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/hud/Hud.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "save/SettingParamList.h"
#include "script/GameScript.h"
#include "script/LuaState.h"
#include "script/ScriptLatentFunc.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

// The fixture owns the flight and mission controls by value and publishes only their addresses.
// TearDown must withdraw these pointers before the members are destroyed.
class ScriptSetPieceTest : public ::testing::Test {
protected:
  // GoogleTest calls this once for the suite, so the tests share one VM; SetUp only activates it.
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    GetGlobalVM().Activate();
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7GunnerMissionControl::SetCurrent(nullptr);
    // The order of the names matters: 'bridge' is added first and gets flag index 0, which the
    // flag tests expect to find in place of the name's hash.
    m_flagList.Add(CalcCrc32("bridge")).Add(CalcCrc32("gate"));
    m_flight.m_missionFlag.Build(m_flagList.Build(), 1);
    m_flight.m_missionFlag.Reset();
    COrv7FlightMissionControl::SetCurrent(&m_flight);
    CreateMissionManager();
    // Tutorial calls reach the fixture's m_control through this pointer, which is why Tutorial()
    // can read their results directly.
    g_pMissionManager->m_state.m_pMissionControl = &m_control;
    // Tutorial.Pause is accepted in phase 2 and ignored in phase 3, so the pause checks depend on
    // this starting value.
    g_pMissionManager->m_state.m_nPhase = 2;
    // Leaves setting 110 without a value, the first of the three cases checked for
    // Tutorial.IsStandardControl.
    GetCurrentSettingParamList().Clear();
    // The radio manager is a singleton, so talkers bound by an earlier test would still count
    // against the table limits without this reset.
    COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
    radio.ClearPlayerTalkers();
    radio.m_uExtraTalkerCount = 0;
    radio.m_nShiftedIndex = -1;
  }
  void TearDown() override {
    // A full collection runs finalizers of unreachable Lua objects while the script instance and
    // the managers they may refer to still exist.
    Run("collectgarbage('collect')");
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    COrv7FlightMissionControl::SetCurrent(nullptr);
    DeleteMissionManager();
    COrv7Hud::SetInstance(nullptr);
    // Tests store the address of a local object here, and that object is gone once the test body
    // has returned. Clearing the pointer keeps the manager from carrying it into its own
    // destruction.
    m_pManager->m_pPlayer = nullptr;
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  // Compiles and runs a chunk that must succeed. A Lua assert inside the chunk raises an error,
  // which lua_pcall returns and which then shows up as a test failure with its message. The ASSERT
  // macros leave only this helper, so the calling test carries on after a failure.
  static void Run(const char* pszChunk) {
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
  }
  // Runs a chunk that must compile but fail when called, and returns its error text, or an empty
  // string if the error value is not text. The text is copied before lua_settop because the
  // pointer from lua_tostring is only good while the value is on the stack. Restoring the old top
  // removes the error value that lua_pcall leaves there.
  static std::string Fail(const char* pszChunk) {
    const int top = lua_gettop(L());
    EXPECT_EQ(luaL_loadstring(L(), pszChunk), 0);
    EXPECT_NE(lua_pcall(L(), 0, 0, 0), 0);
    std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
    lua_settop(L(), top);
    return s;
  }
  COrv7TutorialControl& Tutorial() { return m_control.m_tutorial; }

  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
  MissionFlagListFake m_flagList;
  COrv7FlightMissionControl m_flight;
  COrv7MissionControl m_control;
};

// Both kinds of area go into one list. AddEventArea takes a kind first, AddRadarEventArea has none
// and stores kind 0. Angles are given in degrees and kept in radians, so 90 becomes 1.5707963.
TEST_F(ScriptSetPieceTest, EventAreasShareOneListOfFour) {
  Run("Game.AddEventArea(2, 1, 2, 3, 4, 90, 7) Game.AddRadarEventArea(5, 6, 7, 8, 0, 9)");
  ASSERT_EQ(m_flight.GetEventAreaControl().GetEventAreaCount(), 2);
  EXPECT_EQ(m_flight.GetEventArea(0)->nKind, 2);
  EXPECT_EQ(m_flight.GetEventArea(0)->nValue, 7);
  EXPECT_NEAR(m_flight.GetEventArea(0)->fAngle, 1.5707963f, 1e-5f);
  EXPECT_EQ(m_flight.GetEventArea(1)->nKind, 0);
  EXPECT_EQ(m_flight.GetEventArea(1)->nValue, 9);
  // The radar call empties the whole list, including the entry made by AddEventArea: the count
  // goes from 2 to 0.
  Run("Game.ClearRadarEventArea()");
  EXPECT_EQ(m_flight.GetEventAreaControl().GetEventAreaCount(), 0);
  // The fifth area is dropped and does not push out an older one: index 3 still holds value 4.
  Run("for i = 1, 5 do Game.AddEventArea(1, i, 0, 1, 1, 0, i) end");
  ASSERT_EQ(m_flight.GetEventAreaControl().GetEventAreaCount(), 4);
  EXPECT_EQ(m_flight.GetEventArea(3)->nValue, 4);
  // In Lua 0/0 is NaN, and one such coordinate rejects the whole area. The list is emptied first
  // because a full list would refuse the entry anyway.
  Run("Game.ClearEventArea() Game.AddEventArea(1, 0/0, 0, 1, 1, 0, 1)");
  EXPECT_EQ(m_flight.GetEventAreaControl().GetEventAreaCount(), 0);
}

TEST_F(ScriptSetPieceTest, FlagListsAndCapsOfTheFlightControl) {
  // Each loop runs past its list's limit: 10 failed conditions keep 8, 45 objective updates keep
  // 40 and 9 war areas keep 8. The second overheat call names an unknown flag and must leave the
  // pair stored by the first one, flag 0 with value 3.
  Run("Game.SetMissionFlag('bridge', 1)\n"
      "for i = 1, 10 do Game.AppendFailedCondition('bridge', i, 0) end\n"
      "Game.AppendFailedCondition('unknown', 1, 1)\n"
      "for i = 1, 45 do Game.AppendObjectivesUpdateInfo('bridge', i, 2) end\n"
      "for i = 1, 9 do Game.AddComplexWarArea(i, 0, 1, 1, 180) end\n"
      "Game.SetMs14OverheatCancelFlag('bridge', 3) Game.SetMs14OverheatCancelFlag('unknown', 4)");
  EXPECT_EQ(m_flight.m_failedConditions.size(), 8u);
  EXPECT_EQ(m_flight.m_failedConditions[0].nFlag, 0);
  EXPECT_EQ(m_flight.m_objectivesUpdates.size(), 40u);
  EXPECT_EQ(m_flight.m_areaRects.size(), 8u);
  EXPECT_NEAR(m_flight.m_areaRects[0].fAngle, 3.1415926f, 1e-5f);
  EXPECT_EQ(m_flight.m_overheatCancel.nFlag, 0);
  EXPECT_EQ(m_flight.m_overheatCancel.nFirst, 3);

  // In a gunner mission there is no flight control: flags read 0, lists are not reached.
  COrv7FlightMissionControl::SetCurrent(nullptr);
  // The flag 'bridge' is still 1 in m_flight, so reading 0 shows that the script asks the current
  // flight control and falls back to 0 when there is none.
  COrv7GunnerMissionControl gunner;
  COrv7GunnerMissionControl::SetCurrent(&gunner);
  Run("assert(Game.GetMissionFlag('bridge') == 0) Game.AddEventArea(1, 0, 0, 1, 1, 0, 1) Game.ClearAttackObj()");
  // gunner is a local object, so its address must be withdrawn before the test body ends.
  COrv7GunnerMissionControl::SetCurrent(nullptr);
}

// Attack objects are looked up by the hashed name key. 'nobody' takes no slot, so slot 0 holds the
// tank. The same object may fill several slots: 13 calls for the one tank give 12 entries.
TEST_F(ScriptSetPieceTest, AttackObjectsNeedTheirObjectAndStopAtTwelve) {
  COrv7ObjBase target;
  target.m_nKind = kObjKindGround;
  target.m_nOptionWord = 0;
  target.m_attribute.m_uNameKey = CalcCrc32("tank");
  target.EnsureScriptControl();
  ASSERT_GE(m_pManager->RegisterObj(&target, kObjIdAnyFree), 0);
  m_pManager->SetIteratorFilter(0);
  Run("Game.AddAttackObj('nobody', 1) for i = 1, 13 do Game.AddAttackObj('tank', i) end");
  ASSERT_EQ(m_flight.GetEventAreaControl().GetAttackObjCount(), 12);
  EXPECT_EQ(m_flight.GetEventAreaControl().GetAttackObj(0)->object.Get(), &target);
  Run("Game.ClearAttackObj()");
  EXPECT_EQ(m_flight.GetEventAreaControl().GetAttackObjCount(), 0);
  // The target lives on the stack and must leave the manager before it goes out of scope.
  m_pManager->UnregisterObj(&target, target.m_nObjId);
}

TEST_F(ScriptSetPieceTest, HudFlagsAndRadarFix) {
  Run("Game.SetFlareIconOffFlag()");  // without a HUD: nothing
  COrv7Hud hud;
  COrv7Hud::SetInstance(&hud);
  const COrv7HudParameter& p = hud.GetParameter();
  Run("Game.TutorialCounterMarkForceON() Game.SetFlareIconOffFlag() Game.InvalidateMissionEndSE()");
  // The mask is three separate bits, 0x4000000, 0x800000 and 0x8000, one for each of the three
  // calls. After the two calls that switch off again only 0x4000000 is left, so the mission-end
  // sound flag is not disturbed by them.
  EXPECT_EQ(p.GetFlags() & 0x4808000u, 0x4808000u);
  Run("Game.TutorialCounterMarkForceOFF() Game.ClearFlareIconOffFlag()");
  EXPECT_EQ(p.GetFlags() & 0x4808000u, 0x4000000u);
  Run("Game.FixRadarCenter(100, -50)");
  EXPECT_TRUE(p.TestFlag(0x1000000u));
  EXPECT_EQ(p.m_afFixedRadarCentre[1], -50.0f);
  Run("Game.ReleaseRadarFix()");
  EXPECT_FALSE(p.TestFlag(0x1000000u));
}

TEST_F(ScriptSetPieceTest, SoundsArePlacedOnlyAtFinitePositions) {
  // The counter is static and may already be above zero, so the checks compare with this starting
  // value.
  const int32_t n = COrv7MissionSound::s_nScriptCues;
  Run("Game.PlaySound3D(2, 'boom', 1, 2, 3)");
  EXPECT_EQ(COrv7MissionSound::s_nScriptCues, n + 1);
  EXPECT_TRUE(COrv7MissionSound::s_lastScriptCue.bPlaced);
  EXPECT_EQ(COrv7MissionSound::s_lastScriptCue.nParameter, 0);
  EXPECT_EQ(COrv7MissionSound::s_lastScriptCue.afPosition[2], 3.0f);
  // A NaN coordinate does not suppress the sound. The cue is still counted, giving n + 2, but it
  // is marked as not placed; math.huge has the same effect on the stream call below. The earlier
  // call without a last argument stored parameter 0, while this one passes 4.
  Run("Game.PlaySound3D(1, 'boom', 0/0, 2, 3, 4)");
  EXPECT_EQ(COrv7MissionSound::s_nScriptCues, n + 2);
  EXPECT_FALSE(COrv7MissionSound::s_lastScriptCue.bPlaced);
  EXPECT_EQ(COrv7MissionSound::s_lastScriptCue.nParameter, 4);
  Run("Game.PlaySoundMonoStream3D('wind', 1, math.huge, 3)");
  EXPECT_TRUE(COrv7MissionSound::s_lastScriptCue.bStream);
  EXPECT_FALSE(COrv7MissionSound::s_lastScriptCue.bPlaced);
  EXPECT_EQ(COrv7MissionSound::s_lastScriptCue.uCue, CalcCrc32("wind"));
}

TEST_F(ScriptSetPieceTest, TimeStretchOnlyOffline) {
  COrv7PlayMode::Set(true, true, true);
  if (COrv7PlayMode::IsOnline()) {
    Run("Game.TimeStretch(0.5, 4)");
    EXPECT_EQ(Tutorial().uSwitches & COrv7TutorialControl::kTimeStretch, 0u);
  }
  COrv7PlayMode::Set(true, true, false);
  Run("Game.TimeStretch(0.5, 4)");
  EXPECT_NE(Tutorial().uSwitches & COrv7TutorialControl::kTimeStretch, 0u);
  // The arguments 0.5 and 4 start the timer at 2.0, which matches their product.
  EXPECT_EQ(Tutorial().m_timer.fValue, 2.0f);
  EXPECT_TRUE(Tutorial().m_timer.IsRunning());
  // The global timer is shared by the process, so the time scale goes back to 1 to keep the
  // stretch out of later tests.
  CGlobalTimer::GetInstance().SetTimeScale(1.0f);
}

TEST_F(ScriptSetPieceTest, InputLocksPausesAndSettings) {
  COrv7ObjPlayerPlane plane;
  m_pManager->m_pPlayer = &plane;
  // Lock masks are combined: 1 + 16 + 512 is 0x211, and -2147483648 supplies the top bit
  // 0x80000000, which together give 0x80000211. Unlocking 16 clears just 0x10, and unlocking
  // without an argument clears the whole mask.
  Run("Tutorial.LockInput(1 + 16 + 512) Tutorial.LockInput(-2147483648)");
  EXPECT_EQ(plane.m_uInputLock, 0x80000211u);
  Run("Tutorial.UnLockInput(16)");
  EXPECT_EQ(plane.m_uInputLock, 0x80000201u);
  Run("Tutorial.UnLockInput()");
  EXPECT_EQ(plane.m_uInputLock, 0u);

  COrv7MissionState& state = g_pMissionManager->m_state;
  // A value unlike the default makes it visible that Pause(3) without a time writes 1.0.
  state.m_fTutorialPauseWait = 9.0f;
  Run("Tutorial.Pause(3)");
  EXPECT_EQ(state.m_nPendingTutorialPause, 3);
  EXPECT_EQ(state.m_fTutorialPauseWait, 1.0f);
  // Only the first call is accepted. Number 0, a negative number and a NaN time each leave the
  // pending pause 4 and its wait of 2.5 as they were.
  Run("Tutorial.Pause(4, 2.5) Tutorial.Pause(0, 1) Tutorial.Pause(-1) Tutorial.Pause(5, 0/0)");
  EXPECT_EQ(state.m_nPendingTutorialPause, 4);
  EXPECT_EQ(state.m_fTutorialPauseWait, 2.5f);
  state.m_nPhase = 3;
  Run("Tutorial.Pause(6)");
  EXPECT_EQ(state.m_nPendingTutorialPause, 4);

  // With no stored value for setting 110 the answer is false; only a stored 0 counts as standard
  // control.
  Run("assert(not Tutorial.IsStandardControl())");
  GetCurrentSettingParamList().SetValue(110, 0);
  Run("assert(Tutorial.IsStandardControl())");
  GetCurrentSettingParamList().SetValue(110, 1);
  Run("assert(not Tutorial.IsStandardControl())");
}

TEST_F(ScriptSetPieceTest, GunshipSeatOperations) {
  Run("assert(Game.GetMs04PlayerWeaponType() == 1) Game.SetMs04GunAngle(10, 20)");  // no seat
  COrv7ObjPlayerGunnerGunship seat;
  m_pManager->m_pPlayer = &seat;
  // Angles come in degrees as pitch, then yaw: -10 and 90 are kept as -0.1745 and 1.5708 radians.
  // If either value is not finite, neither is written; otherwise the last call would have left a
  // pitch of 0.01745.
  Run("Game.SetMs04GunAngle(-10, 90) Game.SetMs04GunAngle(0/0, 1) Game.SetMs04GunAngle(1, 1/0)");
  EXPECT_NEAR(seat.m_fAimPitch, -0.17453292f, 1e-6f);
  EXPECT_NEAR(seat.m_fViewYaw, 1.5707964f, 1e-6f);
  // With a seat the weapon type is 3 while the heavy weapon is enabled and 2 once it is disabled.
  // Without a seat it reads 1.
  Run("assert(Game.GetMs04PlayerWeaponType() == 3) Game.EnableMs04Player120mmWeapon(false)");
  EXPECT_FALSE(seat.m_bHeavyWeaponEnabled);
  Run("assert(Game.GetMs04PlayerWeaponType() == 2) Game.EnableMs04ThirdPersonCamera(false)");
  EXPECT_FALSE(seat.m_bThirdPersonAllowed);
  Run("Game.StartMs04HookAnimation()");
  EXPECT_TRUE(seat.m_bHookRunning);
}

TEST_F(ScriptSetPieceTest, DoorGunnerSeatOperations) {
  COrv7ObjPlayerGunnerHeli seat;
  m_pManager->m_pPlayer = &seat;
  // Unlike the Ms04 angles, these are stored without conversion: 2.5 stays 2.5. The NaN call
  // changes neither value.
  Run("Game.EnableMs07PlayerWeapon(false) Game.SetMs07GunAngle(2.5, -0.5) Game.SetMs07GunAngle(0/0, 0)");
  EXPECT_FALSE(seat.m_bFireAllowed);
  EXPECT_FLOAT_EQ(seat.m_fAimFirst, 2.5f);
  EXPECT_FLOAT_EQ(seat.m_fAimSecond, -0.5f);
  Run("Game.EnableMs07PlayerWeapon(true)");
  EXPECT_TRUE(seat.m_bFireAllowed);
}

TEST_F(ScriptSetPieceTest, FlaresStopAtTheMaximum) {
  COrv7ObjPlayerPlane plane;
  m_pManager->m_pPlayer = &plane;
  Run("Tutorial.AddFlare()");  // no equipment: nothing
  COrv7ObjEquipment flares;
  flares.SetAmmo(COrv7ObjEquipment::kUnlimited, COrv7ObjEquipment::kUnlimited);
  plane.m_pFlareEquipment = &flares;
  Run("Tutorial.AddFlare()");
  EXPECT_TRUE(flares.IsUnlimited());  // unlimited stays unlimited
  flares.SetAmmo(0, 2);
  Run("Tutorial.AddFlare() Tutorial.AddFlare() Tutorial.AddFlare()");
  EXPECT_EQ(flares.m_uAmmo, 2u);  // capped at the maximum
  // Takes the two flares away first, since a refill from a full count of 2 would show nothing.
  flares.AddAmmo(-2);
  Run("Tutorial.RechargeFullFlare()");  // the used count back to 0
  EXPECT_EQ(flares.m_uAmmo, 2u);
}

TEST_F(ScriptSetPieceTest, PopupsAndSwitches) {
  Run("Tutorial.OpenPopup(4)");
  EXPECT_EQ(Tutorial().nShownPopup, 4);
  Run("Tutorial.ClosePopup(2)");
  EXPECT_NE(Tutorial().uSwitches & COrv7TutorialControl::kPopupClosePending, 0u);
  // Opening with a delay hides the shown popup at once (-1), queues number 5 and cancels the close
  // that was pending from ClosePopup(2).
  Run("Tutorial.OpenPopup(5, 1.5)");
  EXPECT_EQ(Tutorial().nShownPopup, -1);
  EXPECT_EQ(Tutorial().nPendingPopup, 5);
  EXPECT_EQ(Tutorial().uSwitches & COrv7TutorialControl::kPopupClosePending, 0u);
  // A negative number, one that is too large and a NaN delay are each refused, so popup 5 stays
  // queued.
  Run("Tutorial.OpenPopup(-1) Tutorial.OpenPopup(100000) Tutorial.OpenPopup(6, 0/0)");
  EXPECT_EQ(Tutorial().nPendingPopup, 5);
  Run("Tutorial.SetOnDfmEventEnableFlag(true) Tutorial.SetOnImpactCameraEventEnableFlag(true)\n"
      "Tutorial.SetOnDfmEventEnableFlag(false)");
  // Of the three bits in 0x1C only 0x10 remains: switching the DFM event off again leaves the
  // impact camera switch on.
  EXPECT_EQ(Tutorial().uSwitches & 0x1Cu, 0x10u);
  // Without a mission control nothing happens.
  g_pMissionManager->m_state.m_pMissionControl = nullptr;
  Run("Tutorial.OpenPopup(7) assert(Tutorial.GetLastWaitEndType() == 0)");
  g_pMissionManager->m_state.m_pMissionControl = &m_control;
  EXPECT_EQ(Tutorial().nPendingPopup, 5);
}

TEST_F(ScriptSetPieceTest, TutorialWaits) {
  // The coroutine id is kept in a Lua global so that the native side can read it and look up the
  // task. After one Update the task is parked in the wait, whose hold time defaults to 1.5 when
  // WaitInput gets only the input number.
  Run("id = Game.CreateCoroutine(function() Tutorial.WaitInput(3) phase = 1 end)");
  m_pScript->Update(0.0f);
  EXPECT_EQ(Tutorial().GetCounter(3), 0.0f);
  lua_getglobal(L(), "id");
  const int32_t nId = static_cast<int32_t>(lua_tonumber(L(), -1));
  lua_pop(L(), 1);
  const COrv7ScriptCoroutine* pTask = m_pScript->GetTaskManager().FindActiveTask(nId);
  ASSERT_NE(pTask, nullptr);
  const auto* pWait = dynamic_cast<const COrv7ScriptLatentFunc_WaitTutorialEvent*>(pTask->GetWait());
  ASSERT_NE(pWait, nullptr);
  EXPECT_EQ(pWait->m_fHold, 1.5f);
  EXPECT_EQ(pWait->m_uConditions, COrv7ScriptLatentFunc_WaitTutorialEvent::kInput);

  // WaitOrEnd alone only yields; a replaced prepared wait is deleted (asan checks that).
  Run("Game.CreateCoroutine(function() Tutorial.WaitOrEnd() second = 1 end)\n"
      "Tutorial.AddWaitTime(1) Tutorial.WaitOrBegin() Tutorial.WaitOrBegin() Tutorial.AddWaitTime(0.5)\n"
      "Tutorial.AddWaitTime(1)");
  ASSERT_NE(m_pScript->GetTutorialWait(), nullptr);
  EXPECT_EQ(m_pScript->GetTutorialWait()->m_fLimit, 1.0f);
  // Drops the prepared wait so that WaitOrEnd in the coroutine finds none. It then just yields,
  // and the coroutine has finished by the second Update.
  m_pScript->SetTutorialWait(nullptr);
  m_pScript->Update(0.0f);
  m_pScript->Update(0.0f);
  Run("assert(second == 1)");

  // The flag is set to 0 first so that the condition gate == 1 is not already met when the wait
  // begins.
  Run("Game.SetMissionFlag('gate', 0)\n"
      "Game.CreateCoroutine(function()\n"
      "  Tutorial.WaitOrBegin() Tutorial.AddWaitEvent(7) Tutorial.AddWaitMissionFlag('gate', 1) Tutorial.WaitOrEnd()\n"
      "  third = Tutorial.GetLastWaitEndType()\n"
      "  Tutorial.WaitInputOrTime(2, 0.5) fourth = Tutorial.GetLastWaitEndType()\n"
      "end)");
  m_pScript->Update(0.1f);
  // WaitOrEnd hands the prepared wait over to the coroutine, so the script instance no longer
  // holds one.
  EXPECT_EQ(m_pScript->GetTutorialWait(), nullptr);
  // Waited events are kept as a 64-bit mask, event 7 being bit 7; the shift is done in uint64_t to
  // cover the whole range.
  EXPECT_NE(Tutorial().uWaitedEvents & (uint64_t{1} << 7), 0u);
  m_pScript->Update(0.1f);
  Run("assert(third == nil) Game.SetMissionFlag('gate', 1)");
  m_pScript->Update(0.1f);
  m_pScript->Update(0.1f);
  // End type 5 tells that the mission flag ended the wait, not event 7, which never arrived.
  Run("assert(third == 5)");
  // Ten steps of 0.1 pass the 0.5 limit of WaitInputOrTime without any input, so the last wait
  // ends with type 3 for time.
  for (int i = 0; i < 10; ++i) m_pScript->Update(0.1f);
  Run("assert(fourth == 3)");
}

TEST_F(ScriptSetPieceTest, RadioTalkers) {
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  // A fractional index is cut to its whole part, so 2.7 binds index 2.
  Run("Radio.ShiftTalker('pilot', 2.7)");
  EXPECT_EQ(radio.m_nShiftedIndex, 2);
  EXPECT_EQ(radio.m_uShiftedTalker, CalcCrc32("pilot"));
  Run("Radio.ShiftTalker('pilot', -1) Radio.ShiftTalker('pilot', 5000) Radio.ShiftTalker('pilot', 1e300)");
  EXPECT_EQ(radio.m_nShiftedIndex, 2) << "negative and saturated indices change no binding";
  Run("Radio.ShiftTalker('pilot', 0/0)");
  EXPECT_EQ(radio.m_nShiftedIndex, 0) << "NaN converts to 0";
  Run("Radio.ShiftTalker('pilot', '3')");
  EXPECT_EQ(radio.m_nShiftedIndex, 3) << "a numeric text is a number";
  // The stored belong value is the reverse of the script constant: ENEMY is 1 in Lua but is stored
  // as 0, and a friend is stored as 1.
  Run("Radio.SetExtraTalkerBelong('tower', Radio.TALKER_BELONG_ENEMY)");
  ASSERT_EQ(radio.m_uExtraTalkerCount, 1);
  EXPECT_EQ(radio.m_auExtraBelong[0], 0);
  // Naming 'tower' again takes no new slot but sets it back to friend. 'base' omits the side and
  // also becomes a friend, so there are 2 entries, both with 1.
  Run("Radio.SetExtraTalkerName('tower') Radio.SetExtraTalkerBelong('base')");
  EXPECT_EQ(radio.m_uExtraTalkerCount, 2);
  EXPECT_EQ(radio.m_auExtraBelong[0], 1);
  EXPECT_EQ(radio.m_auExtraBelong[1], 1);
  // Two entries exist already, so only ten of these twenty names fit before the limit of 12.
  Run("for i = 1, 20 do Radio.SetExtraTalkerName('t' .. i) end");
  EXPECT_EQ(radio.m_uExtraTalkerCount, 12);

  COrv7PlayMode::Set(true, true, true);
  ASSERT_TRUE(COrv7PlayMode::IsOnline());
  // Online play has three player slots. The repeated 'a' takes none, so a, b and c fill them and
  // 'd' is refused.
  Run("Radio.SetPlayerTalkerName('a') Radio.SetPlayerTalkerName('a') Radio.SetPlayerTalkerName('b')\n"
      "Radio.SetPlayerTalkerName('c') Radio.SetPlayerTalkerName('d')");
  EXPECT_EQ(radio.m_uPlayerTalkerCount, 3);
  EXPECT_EQ(radio.m_auPlayerTalker[2], CalcCrc32("c"));
  Run("Radio.ClearPlayerTalkerName()");
  EXPECT_EQ(radio.m_uPlayerTalkerCount, 0);
  EXPECT_EQ(radio.m_uExtraTalkerCount, 12);
  COrv7PlayMode::Set(true, true, false);
  Run("Radio.SetPlayerTalkerName('solo') Radio.NotifyRadioStop('x') Radio.NotifyRadioClear('y')");
  EXPECT_EQ(radio.m_auPlayerTalker[0], CalcCrc32("solo"));
  EXPECT_EQ(radio.m_uLastCleared, CalcCrc32("y"));

  EXPECT_NE(Fail("Radio.ShiftTalker('a')").find("error in function 'ShiftTalker'."), std::string::npos);
  EXPECT_NE(Fail("Radio.NotifyRadioStop('a', 1)").find("error in function 'NotifyRadioStop'."), std::string::npos);
  EXPECT_NE(Fail("Radio.ClearPlayerTalkerName(1)").find("error in function 'ClearPlayerTalkerName'."),
            std::string::npos);
}

TEST_F(ScriptSetPieceTest, RadioArgumentsAreCheckedBeforeTheManagerIsCalled) {
  Run("assert(Radio.TALKER_BELONG_FRIEND == 0 and Radio.TALKER_BELONG_ENEMY == 1)");
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  // Marker values: a call that reached the manager in spite of bad arguments would overwrite them
  // or raise the request counters read below.
  radio.m_auPlayerTalker[0] = 7;
  radio.m_nShiftedIndex = 4;
  const int32_t nClears = radio.m_nClearRequests, nStops = radio.m_nStopRequests;
  // Pairs a chunk with a wrong argument type or too many arguments with the function name its
  // error text must contain.
  struct Case {
    const char* pszChunk;
    const char* pszName;
  };
  const Case cases[] = {
      {"Radio.SetPlayerTalkerName({})", "SetPlayerTalkerName"},
      {"Radio.SetPlayerTalkerName('a', 1)", "SetPlayerTalkerName"},
      {"Radio.SetExtraTalkerName(true)", "SetExtraTalkerName"},
      {"Radio.SetExtraTalkerName('a', 'b')", "SetExtraTalkerName"},
      {"Radio.ClearPlayerTalkerName('a')", "ClearPlayerTalkerName"},
      {"Radio.SetExtraTalkerBelong('a', 'x')", "SetExtraTalkerBelong"},
      {"Radio.SetExtraTalkerBelong('a', 1, 2)", "SetExtraTalkerBelong"},
      {"Radio.ShiftTalker('a', {})", "ShiftTalker"},
      {"Radio.ShiftTalker('a', 2, 3)", "ShiftTalker"},
      {"Radio.NotifyRadioStop(print)", "NotifyRadioStop"},
      {"Radio.NotifyRadioStop('a', 'b')", "NotifyRadioStop"},
      {"Radio.NotifyRadioClear({})", "NotifyRadioClear"},
      {"Radio.NotifyRadioClear('a', 1)", "NotifyRadioClear"},
      {"FlightPath.AbortAsm(nil, 1)", "AbortAsm"},
  };
  for (const Case& c : cases) {
    const std::string text = Fail(c.pszChunk);
    EXPECT_NE(text.find(std::string("error in function '") + c.pszName + "'."), std::string::npos) << c.pszChunk;
    EXPECT_EQ(text.find("#f"), std::string::npos) << text;
  }
  // After all the failing calls the markers and counters are unchanged, so the arguments are
  // checked before any of the manager's state is touched.
  EXPECT_EQ(radio.m_auPlayerTalker[0], 7u);
  EXPECT_EQ(radio.m_uExtraTalkerCount, 0);
  EXPECT_EQ(radio.m_nShiftedIndex, 4);
  EXPECT_EQ(radio.m_nClearRequests, nClears);
  EXPECT_EQ(radio.m_nStopRequests, nStops);
  // Names are hashed and recorded in the resource name table.
  Run("Radio.SetExtraTalkerName('wing_lead_7')");
  EXPECT_EQ(radio.m_auExtraTalker[0], CalcCrc32("wing_lead_7"));
  EXPECT_STREQ(FindResourceName(CalcCrc32("wing_lead_7")), "wing_lead_7");
}

TEST_F(ScriptSetPieceTest, FullTalkerTablesRefuseWithADebuggerLine) {
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  Run("for i = 1, 12 do Radio.SetExtraTalkerName('t' .. i) end");
  // Capture starts after the table has been filled, so the text holds only what the next two calls
  // print.
  testing::internal::CaptureStderr();
  Run("Radio.SetExtraTalkerName('t13') Radio.SetExtraTalkerBelong('t1', Radio.TALKER_BELONG_ENEMY)");
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("extra talkers full, name refused in Radio.SetExtraTalkerName()"), std::string::npos) << said;
  EXPECT_EQ(said.find("SetExtraTalkerBelong"), std::string::npos) << said;  // a known name is no refusal
  EXPECT_EQ(radio.m_uExtraTalkerCount, 12);
  // 't1' is already in the full table, so its side can still be changed: ENEMY is stored as 0.
  EXPECT_EQ(radio.m_auExtraBelong[0], 0);

  COrv7PlayMode::Set(true, true, true);
  Run("Radio.SetPlayerTalkerName('a') Radio.SetPlayerTalkerName('b') Radio.SetPlayerTalkerName('c')");
  testing::internal::CaptureStderr();
  // 'a' already has a slot and keeps it, so only 'd' is turned away.
  Run("Radio.SetPlayerTalkerName('a') Radio.SetPlayerTalkerName('d')");
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("player talkers full, name refused in Radio.SetPlayerTalkerName()"), std::string::npos) << said;
  EXPECT_EQ(radio.m_uPlayerTalkerCount, 3);
  EXPECT_EQ(radio.m_auPlayerTalker[0], CalcCrc32("a"));
  EXPECT_EQ(radio.m_auPlayerTalker[2], CalcCrc32("c"));
}

TEST_F(ScriptSetPieceTest, NotifyRadioStopAndClearReachThePlayers) {
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  // Builds a line that may play once and whose longest wait is the largest float, so it does not
  // expire in the queue. The kind decides the player: kind 0 ends up on player 0 and kind 1 on
  // player 1.
  auto line = [](uint16_t i, const char* pszName, const char* pszTalker, uint8_t kind) {
    SRadioLine l;
    l.index = i;
    l.kind = kind;
    l.chance = 100;
    l.volume = 100;
    l.maxPlays = 1;
    l.maxWait = 3.4028235e38f;
    l.missionMask = 0xFFFFFFFFu;
    l.name = CalcCrc32(pszName);
    l.talker = CalcCrc32(pszTalker);
    SRadioCondition c;
    c.op = 255;
    l.conditions = {c};
    return l;
  };
  SRadioScriptSource src;
  src.lines = {line(0, "ms_hello", "wing", 0), line(1, "ms_copy", "tower", 1)};
  const std::vector<uint8_t> blob = WriteRadioScriptSet(src);
  ASSERT_TRUE(radio.LoadScriptSet(blob.data(), blob.size(), 1));
  COrv7PlayMode::Set(false, true, false);  // versus: no channel waits for another
  // Starts a line directly through TryPlay, without the queue. The line state has to carry the set
  // number, which is 1 for the set loaded above.
  auto start = [&](uint32_t i) {
    SRadioLineState& st = *radio.Set(1).State(i);
    st.setNumber = 1;
    return radio.TryPlay(*radio.Set(1).Line(i), st);
  };
  ASSERT_TRUE(start(0));
  ASSERT_TRUE(start(1));
  Run("Radio.NotifyRadioStop('wing')");
  EXPECT_FALSE(radio.Player(0).IsBusy());
  EXPECT_TRUE(radio.Player(1).IsBusy()) << "the tower's conversation goes on";
  Run("Radio.NotifyRadioStop('ms_copy')");  // a line name is no talker
  EXPECT_TRUE(radio.Player(1).IsBusy());
  Run("Radio.NotifyRadioStop('tower')");
  EXPECT_FALSE(radio.Player(1).IsBusy());

  // A once-played line plays again after NotifyRadioClear.
  radio.PlayLineByName(CalcCrc32("ms_hello"), 1);
  EXPECT_EQ(radio.QueueCount(), 0) << "played once already";
  // Clearing by line name forgets the earlier play, so the same request that was refused above now
  // enters the queue. ProcessQueue then moves it to player 0.
  Run("Radio.NotifyRadioClear('ms_hello')");
  radio.PlayLineByName(CalcCrc32("ms_hello"), 1);
  EXPECT_EQ(radio.QueueCount(), 1);
  radio.ProcessQueue(1.0f / 60);
  EXPECT_EQ(radio.Player(0).line, radio.Set(1).Line(0));
  // The radio manager outlives this test, so the loaded set is released here, which also stops the
  // line in progress.
  radio.ReleaseSets();
  EXPECT_FALSE(radio.Player(0).IsBusy());
}

TEST_F(ScriptSetPieceTest, AbortAsmNeedsTheManoeuvrePart) {
  Run("FlightPath.AbortAsm()");  // no player
  COrv7ObjPlayerPlane plane;
  // Non-zero flags make the abort visible: they drop to 0 and the abort code becomes 1.
  plane.GetDfmPlayer()->m_asm.m_uFlags = 0x9;
  m_pManager->m_pPlayer = &plane;
  Run("FlightPath.AbortAsm()");
  EXPECT_EQ(plane.GetDfmPlayer()->m_asm.m_uFlags, 0u);
  EXPECT_EQ(plane.GetDfmPlayer()->m_asm.m_nAbortCode, 1);
  // A gunner-seat player has no manoeuvre part.
  COrv7ObjBase gunner;
  gunner.m_nKind = kObjKindPlayerGunner;
  m_pManager->m_pPlayer = &gunner;
  Run("FlightPath.AbortAsm()");
  EXPECT_NE(Fail("FlightPath.AbortAsm(1)").find("error in function 'AbortAsm'."), std::string::npos);
}

std::vector<uint8_t> g_coneTree;
int32_t g_nConeLookups = 0;
void* FindConeItem(uint32_t uItem, size_t* pnSize) {
  ++g_nConeLookups;
  if (uItem != 10 || g_coneTree.empty()) {
    *pnSize = 0;
    return nullptr;
  }
  *pnSize = g_coneTree.size();
  return g_coneTree.data();
}

TEST_F(ScriptSetPieceTest, TheConeRadarSwitchLoadsTheMissionConesOnce) {
  using conetest::F;
  g_coneTree = conetest::BuildTree({{1, 2}, {3, F(800.0f)}}, {conetest::Cone(0.0f, 0.0f, 0.0f, 50.0f)});
  g_nConeLookups = 0;
  ORV::MissionItemLookup() = &FindConeItem;
  COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
  cones.Reset();
  Run("Game.SetConeRadarEnableFlag(true)");
  EXPECT_EQ(cones.GetCount(), 1);
  EXPECT_FLOAT_EQ(cones.GetHeight(), 800.0f);
  // Enabling twice must not load again: the count stays at one lookup. Switching off empties the
  // cones, so the next enable has to load them once more.
  Run("Game.SetConeRadarEnableFlag(true)");
  EXPECT_EQ(g_nConeLookups, 1);
  Run("Game.SetConeRadarEnableFlag(false)");
  EXPECT_EQ(cones.GetCount(), 0);
  Run("Game.SetConeRadarEnableFlag(true)");
  EXPECT_EQ(cones.GetCount(), 1);
  // The lookup hook is shared by the process and must point to the real function again before
  // other tests run.
  ORV::MissionItemLookup() = &ORV::FindCurrentMissionItem;
  cones.Reset();
}

// With no player present, calls with valid arguments simply pass, while a nil object or a missing
// text still raises the usual argument error.
TEST_F(ScriptSetPieceTest, TestModuleChecksItsArgumentsOnly) {
  Run("Test.Print('hello') Test.DestroyPlayer() Test.SetPlayerMoveNode(1, 2, 3, 4, 5, 6, 7)\n"
      "Test.PlayPlayerScriptMove('m', 1) Test.PlayPlayerScriptMove('m', 1, true)");
  EXPECT_NE(Fail("Test.DumpObj(nil)").find("error in function 'DumpObj'."), std::string::npos);
  EXPECT_NE(Fail("Test.Print()").find("error in function 'Print'."), std::string::npos);
}

}  // namespace
