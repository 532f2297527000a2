/*
 * Runs camera calls from Lua chunks in the global VM and checks what reaches the camera director.
 * Object names are resolved through the current object manager, and names are stored as CRC-32
 * keys in the director's event context. The wind shakes instead change the state, passes and
 * weight of a camera modifier. The manager, game script and director are installed as process-wide
 * instances before each test and cleared afterwards, because they belong to the fixture.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <memory>

#include "core/NameHash.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "script/GameScript.h"
#include "script/LuaState.h"

using namespace ORV;
using namespace ORV::Lua;

namespace {

class ScriptCameraBindingsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { InitGlobalVM(); }
  void SetUp() override {
    ASSERT_NE(L(), nullptr);
    GetGlobalVM().Activate();
    m_pManager = std::make_unique<COrv7ObjManager>();
    SetCurrentObjManager(m_pManager.get());
    m_pScript = std::make_unique<COrv7GameScript>(GetGlobalVM());
    COrv7GameScript::SetInstance(m_pScript.get());
    COrv7PlayMode::Set(true, true, false);
    COrv7CameraGameDirector::SetInstance(&m_director);
  }
  void TearDown() override {
    // Collecting first lets Lua finalize its leftover objects while the manager, the script and
    // the director are still installed.
    Run("collectgarbage('collect')");
    COrv7CameraGameDirector::SetInstance(nullptr);
    COrv7GameScript::SetInstance(nullptr);
    m_pScript.reset();
    // An object has an id of 0 or more only while registered, so tests may register both, one or
    // neither. This must happen here, because the two objects are destroyed before the manager, in
    // reverse order of declaration.
    for (COrv7ObjBase* p : {&m_a, &m_b})
      if (p->m_nObjId >= 0) m_pManager->UnregisterObj(p, p->m_nObjId);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Setup();
  }
  static lua_State* L() { return GetGlobalVM().GetLuaState(); }
  static void Run(const char* pszChunk) {
    ASSERT_EQ(luaL_loadstring(L(), pszChunk), 0) << lua_tostring(L(), -1);
    ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0) << lua_tostring(L(), -1);
  }
  void Register(COrv7ObjBase& obj, const char* pszName) {
    obj.m_nKind = kObjKindGround;
    // Scripts find an object by the CRC-32 of its name, so the key must be set for a lookup by
    // name to succeed.
    obj.m_attribute.m_uNameKey = CalcCrc32(pszName);
    ASSERT_GE(m_pManager->RegisterObj(&obj, kObjIdAnyFree), 0);
    m_pManager->SetIteratorFilter(0);
  }

  std::unique_ptr<COrv7ObjManager> m_pManager;
  std::unique_ptr<COrv7GameScript> m_pScript;
  COrv7CameraGameDirector m_director;
  COrv7ObjBase m_a, m_b;
};

// Five calls leave three triggers: the action of 21 and the nil name are refused, and repeating
// 'gate' adds a second entry instead of replacing the first. The 'bridge' trigger therefore sits
// at index 2.
TEST_F(ScriptCameraBindingsTest, EventFlagsRegisterTriggersWithTheirObjects) {
  Register(m_a, "tower");
  Run("Game.SetMissionEventFlag('gate', 1, 9, 'tower')\n"
      "Game.SetMissionEventFlag('gate', 2, 4, 'nobody')\n"
      "Game.SetMs14CameraFlag('bridge', 3, 8)\n"
      "Game.SetMs14CameraFlag('bridge', 3, 21)\n"   // action outside 2 to 20: refused
      "Game.SetMissionEventFlag(nil, 1, 9, nil)\n");
  const CameraEventContext& c = m_director.m_eventContext;
  ASSERT_EQ(c.triggerCount, 3);
  EXPECT_EQ(c.triggers[0].uName, CalcCrc32("gate"));
  EXPECT_EQ(c.triggers[0].nValue, 1);
  EXPECT_EQ(c.triggers[0].nAction, 9);
  EXPECT_EQ(c.triggers[0].object.Get(), &m_a);
  EXPECT_EQ(c.triggers[1].object.Get(), nullptr);  // unknown name: no object
  EXPECT_EQ(c.triggers[2].uName, CalcCrc32("bridge"));
  EXPECT_EQ(c.triggers[2].nAction, 8);
  EXPECT_EQ(c.triggers[2].object.Get(), nullptr);
}

TEST_F(ScriptCameraBindingsTest, StadiumAndAutoPilotNamesReachTheEventContext) {
  Register(m_a, "stand");
  Register(m_b, "ball");
  Run("Game.SetMs01StadiumImpactCamera('stand', 'ball', 12)\n"
      "Game.SetMs01StadiumImpactCamera('stand', 'nobody', 13)\n"
      "Game.SetMs14AutoPilotOnFocus('approach', true)\n"
      "Game.SetMs14AutoPilotOnFocus('leave', false)\n");
  const CameraEventContext& c = m_director.m_eventContext;
  // The pair with an unknown second object is dropped, unlike a trigger, which is kept without its
  // object.
  ASSERT_EQ(c.stadiumPairCount, 1);
  EXPECT_EQ(c.stadiumObject.Get(), &m_a);
  EXPECT_EQ(c.stadiumPairs[0].object.Get(), &m_b);
  EXPECT_EQ(c.stadiumPairs[0].value, 12);
  ASSERT_EQ(c.autoPilotNameCount, 2);
  EXPECT_EQ(c.autoPilotNames[0].name, CalcCrc32("approach"));
  // The Lua booleans are stored as numbers, true as 1 and false as 0.
  EXPECT_EQ(c.autoPilotNames[0].value, 1);
  EXPECT_EQ(c.autoPilotNames[1].value, 0);
}

// The calls must still succeed as Lua code. The fixture's director exists but is not installed, so
// its counts show that nothing reached it.
TEST_F(ScriptCameraBindingsTest, WithoutADirectorNothingHappens) {
  COrv7CameraGameDirector::SetInstance(nullptr);
  Run("Game.SetMs14CameraFlag('bridge', 3, 8) Game.SetMs14AutoPilotOnFocus('a', true)");
  EXPECT_EQ(m_director.m_eventContext.triggerCount, 0);
  EXPECT_EQ(m_director.m_eventContext.autoPilotNameCount, 0);
}

}  // namespace

// The wind shakes go to the director's first modifier: the fanned wind at priority 152, the
// continuing wind at 154 with the script's value as its weight.
TEST_F(ScriptCameraBindingsTest, TheWindShakesStartTheDirectorsFirstModifier) {
  COrv7ObjPlayerPlane plane;
  m_pManager->SetPlayer(&plane);  // the director makes its modifiers for a player
  m_director.Initialize(1);
  // The plane is local to this test, so the manager must not keep pointing at it once the
  // modifiers are made.
  m_pManager->SetPlayer(nullptr);
  COrv7CameraModifier* p = m_director.GetModifier(0);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->state, COrv7CameraModifier::kIdle);
  Run("Game.StartMs04WindFanned()");
  EXPECT_EQ(p->state, COrv7CameraModifier::kFadingIn);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(p->passNumbers[i], 152);
    EXPECT_STREQ(p->passNames[i], "CAMERA_PASS_GUN_SHIP_WIND");
  }
  Run("Game.StartMs04Shaking(0/0)");  // no number: nothing
  // The NaN is ignored, so the pass started by the earlier call is still in place.
  EXPECT_STREQ(p->passNames[0], "CAMERA_PASS_GUN_SHIP_WIND");
  Run("Game.StartMs04Shaking(0.4)");
  // The second shake takes over the modifier while the first is still on it, replacing its passes
  // and priority.
  EXPECT_EQ(p->passNumbers[0], 154);
  EXPECT_STREQ(p->passNames[2], "CAMERA_PASS_GUN_SHIP_CONTINUE_WIND");
  EXPECT_FLOAT_EQ(p->weight, 0.4f);
}
