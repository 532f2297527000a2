/*
 * Runs short Lua chunks in the global VM and checks what they did to the native objects, mostly
 * humans and ground gunners, held by a fresh object manager. The VM is shared by the whole suite
 * while the manager and the game script are made anew for each test, so Lua globals outlive a test
 * unless they are set to nil. Most tests create objects from Lua, fetch them by slot number in
 * creation order, and compare their fields with the values the chunk passed. Later tests also step
 * the script with Update, build the node network and load a whole mission chunk through a replaced
 * item finder.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "game/mission/FlightMissionControl.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjGunnerGround.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "script/GameScript.h"
#include "script/ScriptObjectGroup.h"
#include "script/HumanScriptLink.h"
#include "script/LuaState.h"
#include "script/ScriptInterfaces.h"
#include "game/mission/ScriptPathWalker.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

class ScriptHumanTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    GetGlobalVM().Activate();
    m_pManager = std::make_unique<COrv7ObjManager>();
    // The manager and the script instance are made current before a test runs a chunk, because the
    // Game functions create and look up objects through them.
    SetCurrentObjManager(m_pManager.get());
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7GunnerMissionControl::SetCurrent(nullptr);
    COrv7FlightMissionControl::SetCurrent(nullptr);
  }
  void TearDown() override {
    // The globals are cleared and collected first, while the script and the objects still exist,
    // so values held by Lua are finalized before what they refer to is destroyed.
    Run("h = nil g = nil a = nil v = nil x = nil d = nil o = nil e = nil");
    Run("collectgarbage('collect')");
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    for (COrv7ObjBase*& p : m_pManager->m_apObjects) {
      if (!p) continue;
      // p refers to the manager's own slot, which unregistering may clear, so the pointer is
      // copied for the DestroyObj call that follows.
      COrv7ObjBase* pObj = p;
      m_pManager->UnregisterObj(pObj, pObj->m_nObjId);
      DestroyObj(pObj);
    }
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  static void Run(const char* pszChunk) {
    // A failed ASSERT returns from Run only; the calling test goes on with its next line.
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
  }
  // Runs a chunk that must parse but raise, and returns the error text, or an empty string when
  // the error value is no string. The stack is put back to its old height, so the message does not
  // stay behind.
  static std::string Fail(const char* pszChunk) {
    const int top = lua_gettop(L());
    EXPECT_EQ(luaL_loadstring(L(), pszChunk), 0);
    EXPECT_NE(lua_pcall(L(), 0, 0, 0), 0);
    std::string s = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "";
    lua_settop(L(), top);
    return s;
  }
  // The human made by the script's first CreateHuman.
  COrv7ObjHuman* Human(int32_t nSlot = 0) { return COrv7ObjHuman::Cast(m_pManager->GetObj(nSlot)); }

  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
};

TEST_F(ScriptHumanTest, PartsDrawUsesTheWeaponGroupWhateverThePart) {
  Run("h = Game.CreateHuman() h:SetPartsDraw(3, false)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_nLastMeshGroup, 170);
  EXPECT_EQ(p->m_nLastMeshGroupState, 0);
  // Part -7 ends at mesh group 170 just as part 3 did; only the flag differs, and it shows up as
  // state 1 instead of 0.
  Run("h:SetPartsDraw(-7, true)");
  EXPECT_EQ(p->m_nLastMeshGroup, 170);
  EXPECT_EQ(p->m_nLastMeshGroupState, 1);
}

TEST_F(ScriptHumanTest, ActMotionDefaultsAndOneShotRateServesOneCall) {
  Run("h = Game.CreateHuman() h:SetActMotion('wave', 2.5, true, true)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->m_motion.m_last.szName, "wave");
  // The chunk gives neither a crossfade nor a switch value; the 0.2 here and the 0 below are
  // filled in by SetActMotion itself.
  EXPECT_FLOAT_EQ(p->m_motion.m_last.fCrossfade, 0.2f);
  EXPECT_EQ(p->m_motion.m_last.nLast, 1);
  EXPECT_TRUE(p->m_motion.m_last.bLoop);
  EXPECT_EQ(p->m_motion.m_last.fSwitch, 0.0f);
  EXPECT_EQ(p->m_action.m_fActFirst, 2.5f);
  EXPECT_TRUE(p->m_action.m_bActSecond);
  EXPECT_EQ(p->m_action.m_nState, COrv7ObjHuman_ActionState::kStateActMotion);

  // The rate and the progress are stored until a motion call uses them up. This SetMotion takes 2
  // and 0.5, and the blend motion after it is back at 1 and 0.
  Run("h:SetOneshotMotionRate(2) h:SetOneshotMotionProgress(0.5) h:SetMotion('run', 0.3, false, -1, 4)");
  EXPECT_EQ(p->m_motion.m_last.fRate, 2.0f);
  EXPECT_EQ(p->m_motion.m_last.fProgress, 0.5f);
  EXPECT_EQ(p->m_motion.m_last.nKind, 0);
  EXPECT_EQ(p->m_motion.m_last.fSwitch, -1.0f);
  Run("h:Set3WayBlendMotion('aim', 0.1, true, 0, 7)");
  EXPECT_EQ(p->m_motion.m_last.fRate, 1.0f);
  EXPECT_EQ(p->m_motion.m_last.fProgress, 0.0f);
  EXPECT_EQ(p->m_motion.m_last.nKind, 4);
  EXPECT_EQ(p->m_motion.m_last.nLast, 7);
  Run("h:Set7WayBlendMotion('a', 0, false, 0) assert(true)");
  EXPECT_EQ(p->m_motion.m_last.nKind, 2);
  Run("h:Set8WayBlendMotion('a', 0, false, 0)");
  EXPECT_EQ(p->m_motion.m_last.nKind, 3);
  // Five motion calls are counted: SetActMotion, SetMotion and the three blends. The rate and
  // progress setters add nothing to the count.
  EXPECT_EQ(p->m_motion.m_nCalls, 5);
}

TEST_F(ScriptHumanTest, StandActsOnlyWhileCrouching) {
  Run("h = Game.CreateHuman() h:Stand(3)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  // The human is upright, so Stand returns without a state change and without storing its
  // argument: the one-shot rate stays 1 and does not become 3.
  EXPECT_EQ(p->m_action.m_nStateChanges, 0);
  EXPECT_EQ(p->m_fOneshotRate, 1.0f);
  Run("h:Crouch(0.5) assert(h:IsCourch())");
  EXPECT_EQ(p->m_fOneshotRate, 0.5f);
  Run("h:Stand(3) assert(not h:IsCourch())");
  EXPECT_EQ(p->m_fOneshotRate, 3.0f);
  EXPECT_EQ(p->m_action.m_nState, COrv7ObjHuman_ActionState::kStateIdle);

  // On a crouching node, standing up crouches again.
  Run("Game.SetNode('trench', 1, 0, 1, 0) Game.SetNodeAttribute('trench', 1)\n"
      "h:Locate('trench') assert(h:HasNodeAttribute(1)) assert(not h:HasNodeAttribute(2))\n"
      "h:Crouch(1) h:Stand(1) assert(h:IsCourch())");
}

TEST_F(ScriptHumanTest, TransitionKeepsTheFirstTableAndEventsReachIt) {
  Run("h = Game.CreateHuman()");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  p->BindComponents();
  COrv7HumanScriptLink* pLink = p->GetScriptLink();
  ASSERT_NE(pLink, nullptr);
  // Both tables are empty and would look alike, so the checks below compare identity with
  // lua_rawequal. The second registration for -98 must not replace the first.
  Run("first = {} h:SetTransition(-98, first) h:SetTransition(-98, {})");
  const CLuaRef* pRef = pLink->FindTransition(-98);
  ASSERT_NE(pRef, nullptr);
  pRef->Push(L());
  // This pushes the global above the registered table, which puts the two at -1 and -2; both are
  // popped after the comparison.
  lua_getglobal(L(), "first");
  EXPECT_TRUE(lua_rawequal(L(), -1, -2));
  lua_pop(L(), 2);
  // No table was registered for -97, so the event changes no state and the current table stays
  // invalid.
  Run("h:DispatchEvent(-97)");
  EXPECT_FALSE(pLink->GetCurrentTable().IsValid());
  Run("h:DispatchEvent(-98)");
  pLink->GetCurrentTable().Push(L());
  lua_getglobal(L(), "first");
  EXPECT_TRUE(lua_rawequal(L(), -1, -2));
  lua_pop(L(), 2);
  // The change freed the registrations of the state left.
  EXPECT_EQ(pLink->FindTransition(-98), nullptr);
  // TearDown does not clear this name, and the VM lives on after the test.
  Run("first = nil");
}

TEST_F(ScriptHumanTest, StateVariablesOutsideTheTableAreRefused) {
  // Index 31 is the last one accepted and 32 the first one refused. 1e300 is there because it does
  // not fit an int32, so the range has to hold for the number as Lua gives it.
  Run("h = Game.CreateHuman() h:SetStateVariable(3, 42) assert(h:GetStateVariable(3) == 42)\n"
      "h:SetStateVariable(31, 7) assert(h:GetStateVariable(31) == 7)\n"
      "for _, i in ipairs({-1, 32, 2147483647, -2147483648, 1e300}) do\n"
      "  h:SetStateVariable(i, 9) assert(h:GetStateVariable(i) == 0)\n"
      "end");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  // Reading 0 back does not prove that nothing was written. The scan looks for a 9 that reached
  // some other slot, for example through a wrapped index; the accepted values 42 and 7 cannot be
  // mistaken for it.
  int32_t nNines = 0;
  for (int32_t v : p->m_anStateVariables) nNines += v == 9 ? 1 : 0;
  EXPECT_EQ(nNines, 0);
}

TEST_F(ScriptHumanTest, GunnerFormHidesTheHumanSetMotion) {
  // The gunner value is empty, yet these calls must pass without raising, as Run fails on any Lua
  // error.
  Run("g = Game.GunnerIF:new_local() g:SetMotion('x', 1, true) g:SetCameraOffset(1, 2, 3) g:EnableBlendTest(true)");
  // Five arguments fit the human's SetMotion but not the gunner's three-argument form, so the call
  // raises instead of falling back to the human one.
  EXPECT_NE(Fail("g:SetMotion('x', 1, true, 0.5, 1)").find("error in function 'SetMotion'."), std::string::npos);
  char names[3][64];
  // The names come out from low to high: 45 down, level, 45 up. The gunner's aim slots use the
  // same order.
  Script::GunnerIF::FormAimMotionNames("aim", names);
  EXPECT_STREQ(names[0], "aim_d45");
  EXPECT_STREQ(names[1], "aim_0");
  EXPECT_STREQ(names[2], "aim_u45");
}

// With no object behind the interface, setters do nothing and queries answer with 0, false, an
// empty string or a record of zeros; none of the calls raises.
TEST_F(ScriptHumanTest, QueriesOnOtherObjectsAndEmptyInterfacesGiveNothing) {
  // A HumanIF value on an object that is no human, and an empty one.
  Run("o = Game.CreateObject() x = Game.HumanIF:new_local()\n"
      "e = Game.HumanIF:new_local()\n"
      "for _, v in ipairs({x, e}) do\n"
      "  v:SetStateVariable(1, 5) assert(v:GetStateVariable(1) == 0)\n"
      "  v:Crouch(1) assert(not v:IsCourch()) assert(v:GetActionName() == '')\n"
      "  local d = v:GetLatestDamageInfo() assert(d.damage == 0 and d.x == 0)\n"
      "end");
}

TEST_F(ScriptHumanTest, ActionsBrakesAndWaits) {
  Run("h = Game.CreateHuman() h:SetAction('salute') assert(h:GetActionName() == 'salute')\n"
      "h:SetAction('kneel', 0.5) h:SetBrakeMotion('stop', 1, 2, 3) h:SetMotionScale(4)\n"
      "h:SetAutoMotionScale(1, 2, 3) h:SetRotSpeed(7) h:ResetRotSpeed() h:StepBack(2, 1.5) h:StepBack(3, 2)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_action.m_fActionRate, 0.5f);
  EXPECT_STREQ(p->m_action.m_szBrakeMotion, "stop");
  // The last two arguments land in swapped order: for (1, 2, 3), the 2 goes to index 2 and the 3
  // to index 1.
  EXPECT_EQ(p->m_action.m_afAutoMotionScale[1], 3.0f);
  EXPECT_EQ(p->m_action.m_afAutoMotionScale[2], 2.0f);
  // SetMotionScale(4) leaves the scale at 1, while a value such as 0.5 is taken as it is.
  EXPECT_EQ(p->m_fMotionScale, 1.0f);
  EXPECT_EQ(p->m_fRotSpeed, 0.0f);
  // StepBack(3, 2) replaced the running StepBack(2, 1.5), so the time kept is the 2 of the later
  // call.
  EXPECT_EQ(p->m_action.m_fStepBackTime, 2.0f);
  const int32_t nChanges = p->m_action.m_nStateChanges;
  // This step back is below the running (3, 2) in both arguments, and it is ignored without a
  // state change.
  Run("h:StepBack(1, 1)");
  EXPECT_EQ(p->m_action.m_nStateChanges, nChanges);
  Run("h:ResetBrakeMotion()");
  EXPECT_STREQ(p->m_action.m_szBrakeMotion, "");
  // The reset returns this entry to 1, not to 0.
  EXPECT_EQ(p->m_action.m_afBrake[2], 1.0f);

  Run("Game.CreateCoroutine(function() h:WaitStepBack(1, 0.5) stepped = true end)");
  // The first Update starts the coroutine, which gets as far as the wait and stops there, so the
  // flag is still nil. The two updates of one second then take it past the wait.
  m_pScript->Update(0.0f);
  Run("assert(stepped == nil)");
  m_pScript->Update(1.0f);
  m_pScript->Update(1.0f);
  Run("assert(stepped) stepped = nil");
  // A long action name is cut to the controller's 127 characters.
  Run("h:SetAction(string.rep('a', 300)) assert(#h:GetActionName() == 127)");
}

TEST_F(ScriptHumanTest, MovementSettersByInterfaceClass) {
  Run("a = Game.CreateAircraft() v = Game.CreateVehicle() x = Game.CreateHeli()\n"
      "for _, o in ipairs({a, v, x}) do\n"
      "  o:SetUpwardAcceleration(1) o:SetDownwardAcceleration(2) o:SetCorneringRadius(3) o:SetRotSpeed(4)\n"
      "end\n"
      "o = Game.GetObj('none')");
  // The slots follow creation order: aircraft 0, vehicle 1, heli 2. The values are read through
  // the script control pointer, where the setters store them.
  const COrv7Obj_Gunner* pAircraft = m_pManager->GetObj(0)->m_pScriptControl;
  const COrv7Obj_Gunner* pVehicle = m_pManager->GetObj(1)->m_pScriptControl;
  const COrv7Obj_Gunner* pHeli = m_pManager->GetObj(2)->m_pScriptControl;
  // All three got the same four calls, but which ones take effect depends on the interface class:
  // the aircraft keeps cornering radius and rotation speed, the vehicle keeps all four, and the
  // heli keeps none of those checked.
  EXPECT_EQ(pAircraft->m_fUpwardAcceleration, 0.0f);
  EXPECT_EQ(pAircraft->m_fDownwardAcceleration, 0.0f);
  EXPECT_EQ(pAircraft->m_fCorneringRadius, 3.0f);
  EXPECT_EQ(pAircraft->m_fRotSpeed, 4.0f);
  EXPECT_EQ(pVehicle->m_fUpwardAcceleration, 1.0f);
  EXPECT_EQ(pVehicle->m_fDownwardAcceleration, 2.0f);
  EXPECT_EQ(pVehicle->m_fCorneringRadius, 3.0f);
  EXPECT_EQ(pVehicle->m_fRotSpeed, 4.0f);
  EXPECT_EQ(pHeli->m_fCorneringRadius, 0.0f);
  EXPECT_EQ(pHeli->m_fRotSpeed, 0.0f);
  EXPECT_EQ(pHeli->m_fUpwardAcceleration, 0.0f);
  // The object factory's script keys 4, 3 and 5: ground gunner vehicles of categories 4, 6 and 5.
  const int32_t anCategory[3] = {4, 6, 5};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(m_pManager->GetObj(i)->GetKind(), kObjKindGunnerGround) << i;
    EXPECT_EQ(m_pManager->GetObj(i)->GetCategory(), anCategory[i]) << i;
  }
}

TEST_F(ScriptHumanTest, GroupsAddressTheFirstOfTheirName) {
  // Both handles reach the first group named 'wing', and a repeated member is counted again: h, v
  // and h make 3, seen through a and b alike. An empty object adds nothing. A group without
  // members, or a handle without a group, counts as all dead.
  Run("a = Game.CreateObjectGroup('wing') b = Game.CreateObjectGroup('wing')\n"
      "h = Game.CreateHuman() v = Game.CreateVehicle()\n"
      "a:Add(h) b:Add(v) a:Add(h)\n"
      "assert(a:GetCount() == 3 and b:GetCount() == 3) assert(a:GetDeadCount() == 0)\n"
      "assert(not b:IsAllDead()) assert(a:GetDamageRate() == 0)\n"
      "a:Add(Game.ObjectIF:new_local()) assert(a:GetCount() == 3)\n"
      "x = Game.ObjectGroupIF:new_local()\n"
      "assert(x:IsAllDead() and x:GetCount() == 0 and x:GetDeadCount() == 0 and x:GetDamageRate() == 0)\n"
      "x:Add(h) assert(x:GetCount() == 0)\n"
      "e = Game.CreateObjectGroup('empty') assert(e:IsAllDead())");
  // The second 'wing' still takes a place of its own although the calls go to the first, so the
  // indices are 0 and 1 for the two wings and 2 for 'empty'.
  ASSERT_EQ(m_pScript->GetObjectGroupCount(), 3);
  EXPECT_EQ(m_pScript->GetObjectGroup(2)->GetCount(), 0);
  EXPECT_EQ(m_pScript->GetObjectGroup(3), nullptr);
  EXPECT_EQ(m_pScript->GetObjectGroup(-1), nullptr);
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  // What the HUD reads: markers and the centre count only live members that are placed and active.
  {
    COrv7ScriptObjectGroup* g = m_pScript->GetObjectGroup(0);
    Run("a:EnableLocator(true) a:EnableEscortContainer(true) a:SetEscortContainerId('box')");
    // The group stores the CRC-32 of the container name, not the text.
    EXPECT_EQ(g->GetEscortContainerId(), CalcCrc32("box"));
    // The state and position are changed only for this block and put back at its end, so the life
    // checks after it see the human as it was.
    const uint32_t uState = p->m_uState;
    const zylib::Vector4 vPos = p->m_current.m_vPosition;
    // Without this flag on h the group has no member that counts, so both markers go off and the
    // centre falls back to the origin with w = 1.
    p->m_uState &= ~ORV::COrv7ObjBase::kActivated;
    EXPECT_FALSE(g->IsLocatorShown());
    EXPECT_FALSE(g->IsEscortShown());
    const zylib::Vector4 c0 = g->GetCentre();
    EXPECT_EQ(c0.x, 0.0f);
    EXPECT_EQ(c0.w, 1.0f);
    p->m_uState |= ORV::COrv7ObjBase::kActivated;
    p->m_current.m_vPosition = {2.0f, 4.0f, 6.0f, 1.0f};
    EXPECT_TRUE(g->IsLocatorShown());
    EXPECT_TRUE(g->IsEscortShown());
    // The group holds h, v (b is the first group of the name too) and h; v is not placed.
    COrv7ObjBase* pVehicle = m_pManager->GetObj(1);
    ASSERT_NE(pVehicle, nullptr);
    ASSERT_FALSE(pVehicle->HasState(ORV::COrv7ObjBase::kActivated));
    // h is in the group twice, so the mean is (2 + 2) / 2 = 2 for x. The vehicle must be left out
    // of both the sum and the count, or dividing by 3 would shift the result.
    const zylib::Vector4 c = g->GetCentre();
    EXPECT_FLOAT_EQ(c.x, 2.0f);
    EXPECT_FLOAT_EQ(c.y, 4.0f);
    EXPECT_FLOAT_EQ(c.z, 6.0f);
    const int32_t nSide = p->m_nSide, nVehicleSide = pVehicle->m_nSide;
    // Both distinct members need the enemy side for the answer to be false; afterwards one member
    // on side 2 is enough to make it true.
    p->m_nSide = pVehicle->m_nSide = 1;  // enemies
    EXPECT_FALSE(g->HasFriendMember());
    p->m_nSide = 2;
    EXPECT_TRUE(g->HasFriendMember());
    p->m_nSide = nSide;
    pVehicle->m_nSide = nVehicleSide;
    p->m_uState = uState;
    p->m_current.m_vPosition = vPos;
  }
  p->m_life.m_fHitPoints = 50.0f;
  // Setting bit 0 of the life flags makes h count as dead. It is in the group twice, so the dead
  // count is 2 of 3 and the vehicle keeps the group alive. The rate fits (50 + 0 + 50) / 3 = 33.3,
  // with h entered twice at half its life.
  p->m_life.m_uFlags |= 0x1u;
  Run("assert(a:GetDeadCount() == 2) assert(not a:IsAllDead())\n"
      "assert(math.abs(a:GetDamageRate() - 100 / 3) < 1e-3)");
  p->m_life.m_fHitPoints = 400.0f;
  Run("assert(a:GetDamageRate() == 0)");
  // The rate is limited to 0 to 100 for the group as a whole. Limiting each member first would
  // give (100 + 0 + 100) / 3 = 66.7 here, not 100. The 400 points above likewise give 0 and not a
  // negative rate.
  p->m_life.m_fHitPoints = -1000.0f;
  Run("assert(a:GetDamageRate() == 100)");
  // A state change drops the groups.
  Run("Game.ChangeState({}) assert(a:IsAllDead() and a:GetCount() == 0) a = nil b = nil");
}

TEST_F(ScriptHumanTest, DamageInfoIsACollectedCopy) {
  Run("h = Game.CreateHuman()");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  p->m_latestDamage = {30, 2, 1, 1.5f, 2.5f, 3.5f};
  // Assigned values are converted to the field's type: 4.9 is cut to 4 in the whole-number field,
  // and the string '2' becomes the number 2.
  Run("d = h:GetLatestDamageInfo() assert(d.damage == 30 and d.dir == 2 and d.dying == 1 and d.z == 3.5)\n"
      "d.damage = 4.9 assert(d.damage == 4) d.x = '2' assert(d.x == 2)");
  // Writing d.damage changed the script's copy only; the human still holds 30.
  EXPECT_EQ(p->m_latestDamage.nDamage, 30);
  // Unlike '2', this string is no number, so the assignment raises.
  EXPECT_NE(Fail("d.dir = 'north'").find("invalid type in variable assignment."), std::string::npos);
  // Each record goes back to the script heap when collected: more calls leave no more blocks.
  const CLuaAllocStats& stats = GetGlobalVM().GetAllocStats();
  const char* pszLoop = "function many(n) for i = 1, n do local x = h:GetLatestDamageInfo() end end";
  Run(pszLoop);
  // The ten calls let one-time allocations happen before the baseline is taken. Lua frees an
  // object with a finalizer only in the cycle after the one that finalizes it, hence the two
  // collections.
  Run("d = nil many(10) collectgarbage('collect') collectgarbage('collect')");
  // A chunk of its own, so that the previous chunk is garbage by now and gets collected too.
  Run("collectgarbage('collect')");
  const uint64_t nLive = stats.allocations - stats.frees;
  Run("many(1000) collectgarbage('collect') collectgarbage('collect')");
  Run("collectgarbage('collect')");
  // One block left per call would add about 1000, so a margin of 100 allows for small changes and
  // still catches a leak.
  EXPECT_LT(stats.allocations - stats.frees, nLive + 100);
  Run("many = nil");
}

// The action machine driven from a mission script: a goal behind turns first, the speed classes
// at 2.5 and 5, a step back that ends one tick after its time reaches 0, and Crouch's blend value.
TEST_F(ScriptHumanTest, TheScriptDrivesTheActionMachine) {
  using AS = COrv7ObjHuman_ActionState;
  Run("h = Game.CreateHuman()");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  // A fixed heading makes the goals meaningful: with identity rotation, z = -20 lies behind the
  // human and z = 30 ahead. The next pose is copied from the current one so that both agree.
  p->m_current.m_mtxRotation.SetIdentity();
  p->m_next.Assign(p->m_current);
  Run("h:MoveTo(0, 0, -20, 1)");
  EXPECT_EQ(p->m_action.m_nState, AS::kStateTurn);
  Run("h:MoveTo(0, 0, 30, 2.5)");
  EXPECT_EQ(p->m_action.m_nState, AS::kStateRun);
  Run("h:MoveTo(0, 0, 30, 5)");
  EXPECT_EQ(p->m_action.m_nState, AS::kStateDash);
  Run("h:StepBack(1, 0.25)");
  ASSERT_EQ(p->m_action.m_nState, AS::kStateStepBack);
  // 0.25 and 0.125 are exact in binary, so the time runs 0.25, 0.125, 0 without rounding. After
  // two ticks it is exactly 0 and the state still holds; the third tick ends it.
  p->m_action.Tick(0.125f);
  p->m_action.Tick(0.125f);
  EXPECT_EQ(p->m_action.m_nState, AS::kStateStepBack);
  p->m_action.Tick(0.125f);
  EXPECT_EQ(p->m_action.m_nState, AS::kStateIdle);
  Run("h:Crouch(0.25)");
  EXPECT_EQ(p->m_action.m_nState, AS::kStateCrouch);
  EXPECT_FLOAT_EQ(p->m_fPendingBlendB, 0.25f);
  Run("h:SetActMotion('wave', 0.5, false, true)");
  EXPECT_FLOAT_EQ(p->m_fMotionRate, 0.5f);  // the act motion runs at its rate
}

// Mission scripts are outside input: a speed, rate, time or point that is not finite changes
// nothing.
TEST_F(ScriptHumanTest, NonFiniteValuesFromTheScriptAreRefused) {
  Run("h = Game.CreateHuman() Game.SetNode('post', 0, 0, 10, 0)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  // The number of state changes is compared rather than the state, so a change that ended back in
  // the same state would be noticed as well.
  const int32_t nChanges = p->m_action.m_nStateChanges;
  const float fRate = p->m_fOneshotRate;
  // In Lua, 0/0 gives NaN and 1/0 infinity. Each call carries just one bad value among good ones,
  // so that value alone has to cause the refusal.
  Run("local nan, inf = 0/0, 1/0\n"
      "h:MoveTo(nan, 0, 0, 1) h:MoveTo(0, 0, 5, inf) h:MoveTo('post', nan)\n"
      "h:Crouch(nan) h:StepBack(inf, 1) h:StepBack(1, nan) h:SetAction('salute', nan)\n"
      "h:SetActMotion('wave', nan, false, false) h:RotateTo('post', nan) h:RotateTo(h, inf)\n"
      "h:SetDestinationNodeOffset(nan, 1) h:SetBrakeMotion('stop', nan, 1, 1)");
  EXPECT_EQ(p->m_action.m_nStateChanges, nChanges);
  EXPECT_EQ(p->m_fOneshotRate, fRate);
  EXPECT_EQ(p->m_action.m_pWalker->GetDestinationOffset().x, 0.0f);
  EXPECT_STREQ(p->m_action.m_szBrakeMotion, "");

  // The tuning setters: each keeps its value when given one that is not finite, takes a finite one.
  struct Case {
    const char* pszBad;
    const char* pszGood;
    // Points straight into the live human, so the field is read afresh before and after each
    // chunk.
    const float* pfField;
    float fGood;
  };
  const Case cases[] = {
      {"h:SetFootstepMoveSpeed(0/0)", "h:SetFootstepMoveSpeed(3)", &p->m_action.m_fFootstepMoveSpeed, 3.0f},
      {"h:SetMotionScale(1/0)", "h:SetMotionScale(0.5)", &p->m_fMotionScale, 0.5f},
      {"h:SetAutoMotionScale(2, 0/0, 1)", "h:SetAutoMotionScale(2, 4, 1)", &p->m_action.m_afAutoMotionScale[2], 4.0f},
      {"h:SetDashBrakeDist(-1/0)", "h:SetDashBrakeDist(6)", &p->m_action.m_fDashBrakeDist, 6.0f},
      {"h:SetOneshotMotionRate(0/0)", "h:SetOneshotMotionRate(2)", &p->m_fOneshotRate, 2.0f},
      {"h:SetOneshotMotionProgress(1/0)", "h:SetOneshotMotionProgress(0.25)", &p->m_fOneshotProgress, 0.25f},
      {"h:SetRotSpeed(0/0)", "h:SetRotSpeed(90)", &p->m_fRotSpeed, 90.0f},
      {"h:SetUpwardAcceleration(1/0)", "h:SetUpwardAcceleration(4)", &p->m_fUpwardAcceleration, 4.0f},
      {"h:SetDownwardAcceleration(0/0)", "h:SetDownwardAcceleration(5)", &p->m_fDownwardAcceleration, 5.0f},
      {"h:SetCorneringRadius(1/0)", "h:SetCorneringRadius(7)", &p->m_fCorneringRadius, 7.0f},
      {"h:SetMoveTargetSpeed(0/0)", "h:SetMoveTargetSpeed(1.5)", &p->m_fTargetSpeed, 1.5f},
  };
  for (const Case& c : cases) {
    // The value before is whatever earlier cases left, not an assumed default. The good chunk then
    // shows that the setter works at all; without it, a setter that did nothing would pass the
    // first check.
    const float fBefore = *c.pfField;
    Run(c.pszBad);
    EXPECT_EQ(*c.pfField, fBefore) << c.pszBad;
    Run(c.pszGood);
    EXPECT_FLOAT_EQ(*c.pfField, c.fGood) << c.pszGood;
  }
  // A motion change with a crossfade or switch value that is not finite plays nothing.
  const int32_t nCalls = p->m_motion.m_nCalls;
  Run("h:SetMotion('idle', 0/0, false, 0, 0) h:SetMotion('idle', 0.2, false, 1/0, 0)");
  EXPECT_EQ(p->m_motion.m_nCalls, nCalls);
  Run("h:SetMotion('idle', 0.2, false, 0, 0)");
  // The finite call adds exactly one, which shows that the counter does move when a motion is
  // played.
  EXPECT_EQ(p->m_motion.m_nCalls, nCalls + 1);
}

// A ground gunner moved by the script refuses a speed or point that is not finite.
TEST_F(ScriptHumanTest, GunnerMovesRefuseNonFiniteValues) {
  using GAS = COrv7ObjGunnerGround_ActionState;
  Run("v = Game.CreateVehicle()");
  // GetObj gives the base type, and the checked cast makes the test stop here if the factory made
  // some other kind of object.
  auto* g = dynamic_cast<COrv7ObjGunnerGround*>(m_pManager->GetObj(0));
  ASSERT_NE(g, nullptr);
  g->m_current.m_mtxRotation.SetIdentity();
  g->m_next.Assign(g->m_current);
  g->BindComponents();
  ASSERT_NE(g->m_pActionState, nullptr);
  g->m_pActionState->Tick(0.1f);  // Init becomes Idle
  // The action state is called directly first, with a bad speed and then a bad height, so the
  // refusal is shown to lie there and not only in the Lua binding. The script calls below repeat
  // it from outside.
  EXPECT_FALSE(g->m_pActionState->MoveTo(std::nanf(""), {0.0f, 0.0f, 10.0f, 1.0f}, 0));
  EXPECT_FALSE(g->m_pActionState->MoveTo(1.0f, {0.0f, std::numeric_limits<float>::infinity(), 10.0f, 1.0f}, 0));
  EXPECT_TRUE(g->m_pActionState->IsIn(&GAS::StateIdle));
  Run("v:MoveTo(0, 0, 10, 0/0) v:MoveTo(0/0, 0, 10, 1) v:MoveTo(0, 0, 1/0, 1) v:SetMoveTargetSpeed(0/0)");
  EXPECT_TRUE(g->m_pActionState->IsIn(&GAS::StateIdle));
  // The refused moves must not leave their speed behind either, although three of the calls above
  // carried a finite goal or speed.
  EXPECT_EQ(g->m_fTargetSpeed, 0.0f);
  Run("v:MoveTo(0, 0, 10, 2)");
  // The same goal with a finite speed is accepted, so the refusals above came from the bad values
  // and not from the state.
  EXPECT_TRUE(g->m_pActionState->IsMoving());
  EXPECT_FLOAT_EQ(g->m_fTargetSpeed, 2.0f);
}

// Node goals from the script follow the node network: a route to the node, a route along the links
// from a start node, and the destination offset on the walker.
TEST_F(ScriptHumanTest, NodeMovesFollowTheNetwork) {
  Run("Game.SetNode('A', 0, 0, 0, 0) Game.SetNode('B', 0, 0, 20, 0) Game.SetNode('C', 20, 0, 20, 0)\n"
      "Game.SetNodeConnection('A', 'B', 'C')");
  // No mission chunk is loaded in this test, so the links are built and the registry marked as
  // built by hand before the human asks for a route.
  m_pScript->GetNodeRegistry().Build();
  m_pScript->GetNodeRegistry().SetBuilt();
  Run("h = Game.CreateHuman()");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  p->m_current.m_mtxRotation.SetIdentity();
  p->m_next.Assign(p->m_current);
  COrv7ScriptPathWalker& w = *p->m_action.m_pWalker;
  ASSERT_TRUE(w.HasNodes());
  // The human stands at the origin, on A, and the links run A, B, C. The walker therefore heads
  // for B first, with C as the next node.
  Run("h:SetDestinationNodeOffset(1, 0) h:MoveTo('C', 2)");
  ASSERT_NE(w.GetTargetNode(), nullptr);
  EXPECT_STREQ(w.GetTargetNode()->m_szName, "B");  // standing on A
  EXPECT_STREQ(w.GetNextNode()->m_szName, "C");
  // B lies at x = 0, and the offset (1, 0) moves the steering point to x = 1.
  EXPECT_NEAR(w.GetSteeringPoint().x, 1.0f, 1e-5f);
  EXPECT_TRUE(p->m_action.IsMoving());
  Run("h:MoveTo('A', 'C', 2)");  // from C along the links to A
  // With a start node given, the route holds the whole chain C, B, A, and the first target is C
  // itself rather than the node the human stands on.
  ASSERT_EQ(w.GetRoute().size(), 3u);
  EXPECT_STREQ(w.GetRoute()[0]->m_szName, "C");
  EXPECT_STREQ(w.GetRoute()[2]->m_szName, "A");
  EXPECT_STREQ(w.GetTargetNode()->m_szName, "C");
  // A name the registry does not hold moves nothing.
  Run("h:MoveTo('nowhere', 2)");
  EXPECT_STREQ(w.GetTargetNode()->m_szName, "C");
}

// The mission package's chunk, as LoadMissionScript finds it.
std::string g_chunk;
// Kept apart from the text so that a missing item can be told from an empty chunk.
bool g_bHasChunk = false;
void* FindChunk(uint32_t uItem, size_t* pnSize) {
  *pnSize = 0;
  if (uItem != COrv7GameScript::kMissionChunkItem || !g_bHasChunk) return nullptr;
  *pnSize = g_chunk.size();
  return g_chunk.data();
}

TEST_F(ScriptHumanTest, TheMissionChunkBuildsTheNetworkOnceAndSoldiersWalkIt) {
  // The finder is shared by the whole process; the old one is kept here and put back at the end of
  // the test.
  const MissionItemFinder pfnOld = MissionItemLookup();
  MissionItemLookup() = &FindChunk;
  g_bHasChunk = false;
  EXPECT_FALSE(m_pScript->LoadMissionScript());  // no item
  g_bHasChunk = true;
  // inits counts the runs of the chunk, and OnInit copies it to inited. Reading inited therefore
  // tells both that OnInit was called and after which run: 1 now, 2 after the restart.
  g_chunk = "Game.SetNode('A', 0, 0, 0, 0) Game.SetNode('B', 0, 0, 20, 0) Game.SetNode('C', 20, 0, 20, 0)\n"
            "Game.SetNodeConnection('A', 'B', 'C')\n"
            "inits = (inits or 0) + 1 function OnInit() inited = inits end";
  ASSERT_TRUE(m_pScript->LoadMissionScript());
  COrv7ScriptNodeRegistry& nodes = m_pScript->GetNodeRegistry();
  EXPECT_TRUE(nodes.IsBuilt());
  // One SetNodeConnection call makes one group in the common set, with an entry for each of its
  // three nodes.
  ASSERT_EQ(nodes.GetGroups(COrv7ScriptNodeRegistry::kCommonSet).size(), 1u);
  EXPECT_EQ(nodes.GetGroups(COrv7ScriptNodeRegistry::kCommonSet)[0].entries.size(), 3u);
  lua_getglobal(L(), "inited");
  EXPECT_EQ(lua_tointeger(L(), -1), 1);
  lua_pop(L(), 1);

  // A soldier the script makes walks the built links.
  Run("h = Game.CreateHuman()");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  p->m_current.m_mtxRotation.SetIdentity();
  p->m_next.Assign(p->m_current);
  Run("h:MoveTo('C', 2)");
  COrv7ScriptPathWalker& w = *p->m_action.m_pWalker;
  ASSERT_NE(w.GetTargetNode(), nullptr);
  EXPECT_STREQ(w.GetTargetNode()->m_szName, "B");
  EXPECT_STREQ(w.GetNextNode()->m_szName, "C");

  // A restart runs the chunk again: the built network keeps what it holds, "OnInit" runs again.
  g_chunk = "Game.SetNode('D', 5, 0, 5, 0) Game.SetNodeConnection('C', 'D') " + g_chunk;
  ASSERT_TRUE(m_pScript->LoadMissionScript());
  // The second chunk also names D and a link from C to it, but a built network takes nothing more:
  // still 3 nodes, and the 2 links A to B and B to C.
  EXPECT_EQ(nodes.GetNodes(COrv7ScriptNodeRegistry::kCommonSet).size(), 3u);
  EXPECT_EQ(nodes.GetLinks(COrv7ScriptNodeRegistry::kCommonSet).size(), 2u);
  lua_getglobal(L(), "inited");
  EXPECT_EQ(lua_tointeger(L(), -1), 2);
  lua_pop(L(), 1);

  // A chunk that fails (raises, does not parse, or is precompiled) builds nothing and calls no
  // "OnInit"; an "OnInit" that raises leaves the load done.
  struct Case {
    std::string chunk;
    bool bLoaded;
  };
  // The first chunk raises after OnInit is defined, so inited would become 99 if OnInit were
  // called all the same. The precompiled one is given with its length of 6, since its last byte is
  // a zero that would end a plain C string.
  for (const Case& c : {Case{"Game.SetNode('E', 0, 0, 0, 0) function OnInit() inited = 99 end error('bad')", false},
                        Case{"Game.SetNode('E', 0, 0, 0, 0) function OnInit( inited = 99 end", false},
                        Case{std::string("\x1bLua\x51\x00", 6), false},
                        Case{"Game.SetNode('E', 0, 0, 0, 0) function OnInit() error('late') end", true}}) {
    // The VM is shared, so an OnInit left by an earlier case would still be there to call.
    Run("inited = nil OnInit = nil");
    // Each case needs a registry that is not built yet, and the new script must be the instance
    // for the chunk's Game calls to reach it. The fixture's script is made current again before
    // this one goes out of scope.
    COrv7GameScript fresh(GetGlobalVM());
    COrv7GameScript::SetInstance(&fresh);
    g_chunk = c.chunk;
    EXPECT_EQ(fresh.LoadMissionScript(), c.bLoaded) << c.chunk;
    EXPECT_EQ(fresh.GetNodeRegistry().IsBuilt(), c.bLoaded) << c.chunk;
    lua_getglobal(L(), "inited");
    EXPECT_TRUE(lua_isnil(L(), -1)) << c.chunk;
    lua_pop(L(), 1);
    COrv7GameScript::SetInstance(m_pScript.get());
  }
  Run("OnInit = nil inited = nil inits = nil");
  MissionItemLookup() = pfnOld;
}

// A soldier reaching a node with an action starts the first callback of the action (the
// default one for an action without callback) as its node-action task; a node without action
// starts nothing.
TEST_F(ScriptHumanTest, NodeActionsStartTheFirstCallbackOfTheirAction) {
  // Each callback adds its own letter to ran, which records who ran and in what order.
  // self.SetTransition is there only if the callback gets the human interface. The endless loop in
  // the first callback keeps its task alive until something ends it.
  Run("h = Game.CreateHuman() ran = '' human = false\n"
      "Game.SetNode('N1', 0, 0, 0, 0) Game.SetNode('N2', 5, 0, 0, 0) Game.SetNode('N3', 9, 0, 0, 0)\n"
      "Game.SetNodeAction('N1', 'ambush') Game.SetNodeAction('N2', 'other')\n"
      "Game.SetNodeActionCallback('ambush', function(self) ran = ran .. 'a' human = self.SetTransition ~= nil\n"
      "  while true do Game.WaitFrame() end end)\n"
      "Game.SetNodeActionCallback('ambush', function() ran = ran .. 'x' end)\n"
      "Game.SetNodeActionDefaultCallback(function() ran = ran .. 'd' end)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  COrv7ScriptNodeRegistry& nodes = m_pScript->GetNodeRegistry();
  COrv7ScriptTaskManager& tasks = m_pScript->GetTaskManager();
  // N3 has no action, so no task is started and the result is -1.
  EXPECT_EQ(p->RunNodeScript(nodes.FindNodeInAnySet(CalcCrc32("N3"))), -1);
  const int32_t nFirst = p->RunNodeScript(nodes.FindNodeInAnySet(CalcCrc32("N1")));
  ASSERT_GE(nFirst, 0);
  EXPECT_EQ(p->m_action.m_nNodeActionTask, nFirst);
  // Two updates with a single 'a' as the result show that the callback is resumed from its wait
  // and not started again.
  m_pScript->Update(0.016f);
  m_pScript->Update(0.016f);
  Run("assert(ran == 'a' and human)");
  // The next node action ends the running one.
  const int32_t nSecond = p->RunNodeScript(nodes.FindNodeInAnySet(CalcCrc32("N2")));
  ASSERT_GE(nSecond, 0);
  // The old task is only marked here and can still be found; it is not removed at the moment the
  // new one starts.
  EXPECT_TRUE(tasks.FindActiveTask(nFirst)->m_bAborted);
  m_pScript->Update(0.016f);
  // N2's action has no callback of its own, so the default adds 'd'. No 'x' appears, so the second
  // callback given for 'ambush' was not used.
  Run("assert(ran == 'ad')");
  m_pScript->StopNodeAction(p);
  EXPECT_EQ(p->m_action.m_nNodeActionTask, -1);
  Run("h = nil ran = nil human = nil");
}

TEST_F(ScriptHumanTest, AResetEndsTheTasksAndKeepsOnlyABuiltNetwork) {
  Run("Game.SetNode('A', 0, 0, 0, 0) Game.CreateCoroutine(function() Game.WaitFrame() end)");
  // An update of zero time is enough to start the coroutine, which then stays in its wait and
  // counts as one task.
  m_pScript->Update(0.0f);
  ASSERT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 1u);
  COrv7ScriptNodeRegistry& nodes = m_pScript->GetNodeRegistry();
  m_pScript->Reset();  // not built: the nodes go too
  EXPECT_EQ(m_pScript->GetTaskManager().GetTaskCount(), 0u);
  EXPECT_TRUE(nodes.GetNodes(COrv7ScriptNodeRegistry::kCommonSet).empty());
  m_pScript->Update(0.016f);  // nothing left to step
  // The reset above removed A, so it is added again before the network is built; this time the
  // next reset has to keep it.
  Run("Game.SetNode('A', 0, 0, 0, 0)");
  nodes.Build();
  nodes.SetBuilt();
  m_pScript->Reset();
  EXPECT_EQ(nodes.GetNodes(COrv7ScriptNodeRegistry::kCommonSet).size(), 1u);
  EXPECT_TRUE(nodes.IsBuilt());
  // Terminate goes further than Reset: with true it drops even a built network and its built mark.
  m_pScript->Terminate(true);
  EXPECT_FALSE(nodes.IsBuilt());
  EXPECT_TRUE(nodes.GetNodes(COrv7ScriptNodeRegistry::kCommonSet).empty());
}

// Names from the script longer than 127 characters are cut to 127.
TEST_F(ScriptHumanTest, LongMotionNamesAreCut) {
  Run("h = Game.CreateHuman() local n = string.rep('b', 400)\n"
      "h:SetBrakeMotion(n, 1, 2, 3) h:SetOneshotBrakeMotion(n, 1) h:SetAction(n)");
  COrv7ObjHuman* p = Human();
  ASSERT_NE(p, nullptr);
  // strlen also depends on the terminator being in place, so 127 shows that the 400 characters
  // were cut and the text was closed.
  EXPECT_EQ(std::strlen(p->m_action.m_szBrakeMotion), 127u);
  EXPECT_EQ(std::strlen(p->m_action.m_szOneshotBrake), 127u);
  EXPECT_EQ(std::strlen(p->m_action.m_szAction), 127u);
}

}  // namespace
