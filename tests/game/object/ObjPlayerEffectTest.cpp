/*
 * Checks which effects the player effect component starts and stops, and under what conditions. A
 * fake bridge takes the place of the effect system: it records starts and stops and hands out
 * handles, which the component keeps to know what is running and to stop it later. Tests call
 * either a whole Step or Update or a single entry point, then compare the bridge's records.
 * Handles are given out in order of start from 100, so an expected stop list such as 100, 101
 * names the first and second effects started.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "fakes/ObjEffectBridgeFake.h"

using namespace ORV;

namespace {

using Bridge = CObjEffectBridgeFake;

class PlayerEffectTest : public ::testing::Test {
protected:
  void SetUp() override { SetObjEffectBridge(&bridge); }
  // The bridge is a member of the fixture, so the global pointer to it must be cleared before the
  // fixture is destroyed.
  void TearDown() override { SetObjEffectBridge(nullptr); }
  Bridge bridge;
  COrv7ObjBase owner;
};

TEST_F(PlayerEffectTest, StoppedLevelEffectWaitsTheHoldTime) {
  COrv7Obj_PlayerEffect fx(&owner);
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);  // starts, level 0.05
  ASSERT_EQ(bridge.started, std::vector<int32_t>{22});
  fx.UpdateLevelEffect(2, 22, 0.0f, 0.8f, 0.1f);  // level back to 0: stopped, hold 0.2 left
  // -1 marks a slot with no running effect.
  EXPECT_EQ(fx.m_anHandle[2], -1);
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);
  EXPECT_EQ(bridge.started.size(), 1u);  // within the hold
  // Four more steps of 0.1 outlast what remains of the hold, so the next call may start the effect
  // a second time.
  for (int i = 0; i < 4; ++i) fx.UpdateLevelEffect(2, 22, 0.0f, 0.8f, 0.1f);  // the hold runs out
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);
  EXPECT_EQ(bridge.started.size(), 2u);
}

TEST_F(PlayerEffectTest, BelowSpeed200NoTurnEffectStarts) {
  COrv7Obj_PlayerEffect fx(&owner);
  for (int i = 0; i < 10; ++i) fx.Update(0.1f, 0.0f, 0.0f, 0.0f, 199.0f, 1.0f, -1.0f, 1.0f, 0);
  for (int32_t n = 27; n <= 32; ++n) EXPECT_FALSE(bridge.Started(n)) << n;
  // The inputs are those of the ten steps before except for the speed, 250 instead of 199, so the
  // speed alone held the effects back.
  fx.Update(0.1f, 0.0f, 0.0f, 0.0f, 250.0f, 1.0f, -1.0f, 1.0f, 0);
  EXPECT_TRUE(bridge.Started(27));
  EXPECT_TRUE(bridge.Started(30));
  EXPECT_TRUE(bridge.Started(31));
}

TEST_F(PlayerEffectTest, DamageLevelFourFromZeroStartsEveryLevel) {
  COrv7Obj_PlayerEffect fx(&owner);
  // The level jumps from 0 straight to 4, and the effects of the levels between must not be
  // skipped. The second Step sees an unchanged level and starts nothing.
  owner.m_life.m_nDamageLevel = 4;
  fx.Step();
  for (int32_t n : {44, 45, 46, 47, 58}) EXPECT_TRUE(bridge.Started(n)) << n;
  const size_t nStarted = bridge.started.size();
  fx.Step();
  EXPECT_EQ(bridge.started.size(), nStarted);
}

TEST_F(PlayerEffectTest, SprayStartsBelowTheLowHeightAtTheGroundPointByKindAndGround) {
  SPlayerEffectParams params;
  // Index 0 serves kind 0, index 1 the helicopter and index 2 the gunner. The limit itself is
  // outside: at exactly 30 no spray starts.
  params.afLowHeight[0] = 30.0f;
  params.afLowHeight[1] = 20.0f;
  params.afLowHeight[2] = 10.0f;
  params.afSprayInterval[0] = params.afSprayInterval[1] = params.afSprayInterval[2] = 0.25f;
  // The kind selects a run of three effect numbers, 4 to 6, 7 to 9 or 10 to 12, and the ground
  // selects within it: 0 takes the first, 1 the second, and the other values tried, 2, 3 and 5,
  // take the third. A gunner over ground 5 therefore gets 12.
  struct Case {
    int32_t nKind, nGround;
    float fHeight;
    int32_t nEffect;  // -1: none
  } kCases[] = {
      {0, 1, 29.0f, 5},  {0, 3, 29.0f, 6},  {0, 0, 29.0f, 4},  {0, 1, 30.0f, -1},
      {kObjKindPlayerHeli, 1, 19.0f, 8},    {kObjKindPlayerHeli, 2, 19.0f, 9},
      {kObjKindPlayerHeli, 0, 19.0f, 7},    {kObjKindPlayerHeli, 0, 21.0f, -1},
      {kObjKindPlayerGunner, 1, 9.0f, 11},  {kObjKindPlayerGunner, 5, 9.0f, 12},
      {kObjKindPlayerGunner, 0, 9.0f, 10},  {kObjKindPlayerGunner, 0, 11.0f, -1},
  };
  for (const Case& c : kCases) {
    bridge.Clear();
    owner.m_nKind = c.nKind;
    owner.m_collision.m_current.nKind = c.nGround;
    owner.m_current.m_vPosition = {5.0f, c.fHeight, 7.0f, 1.0f};
    // A new component for each case, so that no spray timer left from the case before can hold
    // back the start.
    COrv7Obj_PlayerEffect fx(&owner);
    fx.SetParams(&params);
    fx.Update(0.1f, 0, 0, 0, 0, 0, 0, 0, 0);
    // The spray is started at a world position, so only kAt starts are compared; other starts made
    // by the same Update do not matter here.
    std::vector<CObjEffectBridgeFake::Start> at;
    for (const auto& st : bridge.starts)
      if (st.call == CObjEffectBridgeFake::kAt) at.push_back(st);
    if (c.nEffect < 0) {
      EXPECT_TRUE(at.empty()) << c.nKind << " " << c.fHeight;
      continue;
    }
    ASSERT_EQ(at.size(), 1u) << c.nKind << " " << c.nGround;
    EXPECT_EQ(at[0].nNumber, c.nEffect) << c.nKind << " " << c.nGround;
    EXPECT_EQ(at[0].fX, 5.0f);
    EXPECT_EQ(at[0].fY, 0.0f);  // no ground loaded: the ground lies at 0
    EXPECT_EQ(at[0].fZ, 7.0f);
    // The start sets the timer to the full interval, from which the wait for the next spray is
    // counted.
    EXPECT_EQ(fx.m_fSpray, 0.25f);
  }
}

TEST_F(PlayerEffectTest, SprayRepeatsAtItsInterval) {
  SPlayerEffectParams params;
  params.afLowHeight[0] = 30.0f;
  // The interval is not a multiple of the 0.1 step, so each wait rounds up to three steps, 0.3 s
  // instead of 0.25 s.
  params.afSprayInterval[0] = 0.25f;
  owner.m_current.m_vPosition = {0.0f, 10.0f, 0.0f, 1.0f};
  owner.m_collision.m_current.nKind = 1;
  COrv7Obj_PlayerEffect fx(&owner);
  fx.SetParams(&params);
  for (int i = 0; i < 10; ++i) fx.Update(0.1f, 0, 0, 0, 0, 0, 0, 0, 0);
  // Starts at 0.1, 0.4, 0.7 and 1.0 s.
  EXPECT_EQ(bridge.Count(5), 4);
}

TEST_F(PlayerEffectTest, EngineEffectsOnlyOnAPlayerPlane) {
  COrv7Obj_PlayerEffect fx(&owner);
  fx.m_anHandle[25] = 7;  // left from before: stopped and cleared
  // The owner is not set up as a player plane, so the update has to stop the handle it finds in
  // slot 25 as well as start no engine effects. Clearing the slot alone would leave the effect
  // running with nobody holding its handle.
  fx.Update(0.1f, 0, 0, 0, 0, 0, 0, 0, 0);
  for (int32_t n : {11, 12, 13}) EXPECT_FALSE(bridge.Started(n));
  EXPECT_EQ(fx.m_anHandle[25], -1);
  EXPECT_EQ(bridge.stopped, std::vector<int32_t>{7});
}

TEST_F(PlayerEffectTest, EntryPointsStartTheirEffects) {
  using F = CObjEffectBridgeFake;
  owner.m_current.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  // Each row runs on a new component with a cleared bridge, and the complete list of starts is
  // compared in order, so an extra start fails the row too. An empty list means that the call
  // starts nothing, as for event 6 and hit 2.
  struct Case {
    const char* pName;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*pCall)(COrv7Obj_PlayerEffect&);
    // The kind of bridge call and the effect number. For PlayEvent the first argument selects the
    // kind of call and the second is passed on as the number: event 2 with 41 gives kAt 41.
    // PlayPointEvent maps its number instead, so 18 becomes 64, and 26 becomes 96 or 88 depending
    // on the second argument.
    std::vector<std::pair<F::Call, int32_t>> starts;
  } kCases[] = {
      {"event 1", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEvent(1, 40, 0.0f); }, {{F::kAircraft, 40}}},
      {"event 2", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEvent(2, 41, 0.0f); }, {{F::kAt, 41}}},
      {"event 3", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEvent(3, 42, 0.0f); }, {{F::kPointSkill, 42}}},
      {"event 4", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEvent(4, 43, 0.0f); }, {{F::kPoint, 43}}},
      {"event 5", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEvent(5, 44, 0.0f); }, {{F::kArms, 44}}},
      {"event 6", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEvent(6, 45, 0.0f); }, {}},
      {"3", [](COrv7Obj_PlayerEffect& fx) { fx.StartEffect3(); }, {{F::kAircraft, 3}}},
      {"89", [](COrv7Obj_PlayerEffect& fx) { fx.StartEffect89(); }, {{F::kAt, 89}}},
      {"point 18", [](COrv7Obj_PlayerEffect& fx) { fx.PlayPointEvent(18, 0); }, {{F::kPoint, 64}}},
      {"point 26 on", [](COrv7Obj_PlayerEffect& fx) { fx.PlayPointEvent(26, 1); }, {{F::kPoint, 96}}},
      {"point 26 off", [](COrv7Obj_PlayerEffect& fx) { fx.PlayPointEvent(26, 0); }, {{F::kPoint, 88}}},
      {"87", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEffect87(); }, {{F::kPoint, 87}}},
      {"33", [](COrv7Obj_PlayerEffect& fx) { fx.PlayEffect33(); }, {{F::kAt, 33}}},
      {"20", [](COrv7Obj_PlayerEffect& fx) { fx.StartEffect20(); }, {{F::kAircraft, 20}}},
      {"53", [](COrv7Obj_PlayerEffect& fx) { fx.StartEffect53or54(1); }, {{F::kAircraft, 53}}},
      {"54", [](COrv7Obj_PlayerEffect& fx) { fx.StartEffect53or54(0); }, {{F::kAircraft, 54}}},
      {"0", [](COrv7Obj_PlayerEffect& fx) { fx.StartEffect0(); }, {{F::kAircraft, 0}}},
      {"hit 3", [](COrv7Obj_PlayerEffect& fx) { fx.PlayHitEffects(3); },
       {{F::kPoint, 14}, {F::kPoint, 15}, {F::kPoint, 16}}},
      {"hit 1", [](COrv7Obj_PlayerEffect& fx) { fx.PlayHitEffects(1); }, {{F::kPoint, 49}, {F::kPoint, 50}}},
      {"hit 2", [](COrv7Obj_PlayerEffect& fx) { fx.PlayHitEffects(2); }, {}},
      {"shot flag", [](COrv7Obj_PlayerEffect& fx) { fx.PlayShotEffects(true, 3); },
       {{F::kPoint, 49}, {F::kPoint, 50}}},
      {"shot even", [](COrv7Obj_PlayerEffect& fx) { fx.PlayShotEffects(false, 4); }, {{F::kPoint, 64}}},
      {"shot odd", [](COrv7Obj_PlayerEffect& fx) { fx.PlayShotEffects(false, 3); }, {{F::kPoint, 65}}},
      {"shot down", [](COrv7Obj_PlayerEffect& fx) { fx.StartShotDownEffect(); }, {{F::kAircraft, 8}}},
  };
  for (const Case& c : kCases) {
    bridge.Clear();
    COrv7Obj_PlayerEffect fx(&owner);
    c.pCall(fx);
    std::vector<std::pair<F::Call, int32_t>> got;
    for (const auto& st : bridge.starts) got.push_back({st.call, st.nNumber});
    EXPECT_EQ(got, c.starts) << c.pName;
  }
  bridge.Clear();
  COrv7Obj_PlayerEffect fx(&owner);
  fx.StartEffect89();
  // The table compares no positions, so one is checked here: unlike the spray, which goes to the
  // ground, this effect stays at the owner's height of 2.
  EXPECT_EQ(bridge.starts[0].fY, 2.0f);  // at the aircraft
}

TEST_F(PlayerEffectTest, KeptHandlesStopAndTheSkillEffectStopsTheLevels) {
  COrv7Obj_PlayerEffect fx(&owner);
  fx.StartEffect52();
  fx.StartEffect14();
  EXPECT_EQ(fx.m_bGunEffect, 1);
  fx.StopEffect52();
  fx.StopEffect14();
  // Both effects are stopped by the handles kept from their starts, 100 for the first and 101 for
  // the second.
  EXPECT_EQ(bridge.stopped, (std::vector<int32_t>{100, 101}));
  EXPECT_EQ(fx.m_nEffect52, -1);
  EXPECT_EQ(fx.m_bGunEffect, 0);
  fx.StartEffect85();
  EXPECT_EQ(fx.m_nEffect85, 102);
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);  // handle 103
  bridge.Clear();
  fx.StartSkillEffect(0.5f);
  // Only the level effect's handle is stopped. Effect 85, started with handle 102, is not in the
  // list and goes on running.
  EXPECT_EQ(bridge.stopped, std::vector<int32_t>{103});
  ASSERT_EQ(bridge.starts.size(), 1u);
  EXPECT_EQ(bridge.starts[0].nNumber, 2);
  // The argument of StartSkillEffect reaches the bridge as the value of the start.
  EXPECT_EQ(bridge.starts[0].fValue, 0.5f);
}

TEST_F(PlayerEffectTest, LandingEffectsOnlyForThePlayerPlane) {
  COrv7Obj_PlayerEffect fx(&owner);
  // The owner keeps its default kind and the second argument is null; the call must cope with both
  // and start nothing.
  fx.PlayLandingEffect(0, nullptr);
  EXPECT_TRUE(bridge.starts.empty());
}

TEST_F(PlayerEffectTest, ThresholdEffectsFollowTheirLevels) {
  COrv7Obj_PlayerEffect fx(&owner);
  fx.m_afPart[4] = 0.5f;
  fx.m_afPart[7] = 1.0f;
  fx.m_afPart[11] = 0.1f;
  fx.UpdateThresholdEffects();
  // Three raised parts start six effects, because one part can drive several. The handles follow
  // this order, 100 for effect 23 up to 105 for effect 80.
  EXPECT_EQ(bridge.started, (std::vector<int32_t>{23, 27, 28, 29, 30, 80}));
  fx.UpdateThresholdEffects();  // running: none again
  EXPECT_EQ(bridge.started.size(), 6u);
  fx.m_afPart[7] = 0.0f;
  fx.UpdateThresholdEffects();
  // Handles 101 to 104 belong to effects 27 to 30, so part 7 alone drives those four. Effect 23,
  // held in slot 1, and effect 80 run on, since their parts have not changed.
  EXPECT_EQ(bridge.stopped, (std::vector<int32_t>{101, 102, 103, 104}));
  EXPECT_EQ(fx.m_anHandle[7], -1);
  EXPECT_EQ(fx.m_anHandle[1], 100);
}

}  // namespace
