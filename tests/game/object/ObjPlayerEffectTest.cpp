#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/object/ObjBase.h"
#include "game/object/ObjComponents.h"
#include "game/object/ObjEffectBridge.h"
#include "game/object/ObjPlayerEffect.h"

using namespace ORV;

namespace {

class Bridge : public IOrv7ObjEffectBridge {
public:
  bool Exists() override { return true; }
  int32_t StartAircraftEffect(int32_t n, COrv7ObjBase*, float, bool) override { return Start(n); }
  int32_t StartPointEffect(int32_t n, COrv7ObjBase*, bool) override { return Start(n); }
  int32_t StartPointEffectWithSkill(int32_t n, COrv7ObjBase*, bool) override { return Start(n); }
  int32_t StartEffectAt(int32_t n, float, float, float, float) override { return Start(n); }
  int32_t StartArmsEffect(int32_t n, COrv7ObjBase*) override { return Start(n); }
  void StopEffect(int32_t h) override { stopped.push_back(h); }
  void FadeOutEffect(int32_t) override {}
  void StopObjectEffects(COrv7ObjBase*) override {}
  void ClearPointGroup(COrv7ObjBase*, int32_t) override {}
  bool IsNearEffect(const COrv7ObjBase*) override { return true; }
  bool IsInExplosionRange(const COrv7ObjBase*) override { return false; }
  void PlayExplosionSound(COrv7ObjBase*, int32_t) override {}
  void RecordEffectStart(COrv7ObjBase*, int32_t, int32_t) override {}
  void RecordEffectStop(COrv7ObjBase*, int32_t) override {}
  int32_t Start(int32_t n) {
    started.push_back(n);
    return next++;
  }
  bool Started(int32_t n) const { return std::count(started.begin(), started.end(), n) > 0; }
  std::vector<int32_t> started, stopped;
  int32_t next = 100;
};

class PlayerEffectTest : public ::testing::Test {
protected:
  void SetUp() override { SetObjEffectBridge(&bridge); }
  void TearDown() override { SetObjEffectBridge(nullptr); }
  Bridge bridge;
  COrv7ObjBase owner;
};

TEST_F(PlayerEffectTest, StoppedLevelEffectWaitsTheHoldTime) {
  COrv7Obj_PlayerEffect fx(&owner);
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);  // starts, level 0.05
  ASSERT_EQ(bridge.started, std::vector<int32_t>{22});
  fx.UpdateLevelEffect(2, 22, 0.0f, 0.8f, 0.1f);  // level back to 0: stopped, hold 0.2 left
  EXPECT_EQ(fx.m_anHandle[2], -1);
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);
  EXPECT_EQ(bridge.started.size(), 1u);  // within the hold
  for (int i = 0; i < 4; ++i) fx.UpdateLevelEffect(2, 22, 0.0f, 0.8f, 0.1f);  // the hold runs out
  fx.UpdateLevelEffect(2, 22, 1.0f, 0.8f, 0.1f);
  EXPECT_EQ(bridge.started.size(), 2u);
}

TEST_F(PlayerEffectTest, BelowSpeed200NoTurnEffectStarts) {
  COrv7Obj_PlayerEffect fx(&owner);
  for (int i = 0; i < 10; ++i) fx.Update(0.1f, 0.0f, 0.0f, 0.0f, 199.0f, 1.0f, -1.0f, 1.0f, 0);
  for (int32_t n = 27; n <= 32; ++n) EXPECT_FALSE(bridge.Started(n)) << n;
  fx.Update(0.1f, 0.0f, 0.0f, 0.0f, 250.0f, 1.0f, -1.0f, 1.0f, 0);
  EXPECT_TRUE(bridge.Started(27));
  EXPECT_TRUE(bridge.Started(30));
  EXPECT_TRUE(bridge.Started(31));
}

TEST_F(PlayerEffectTest, DamageLevelFourFromZeroStartsEveryLevel) {
  COrv7Obj_PlayerEffect fx(&owner);
  owner.m_life.m_nDamageLevel = 4;
  fx.Step();
  for (int32_t n : {44, 45, 46, 47, 58}) EXPECT_TRUE(bridge.Started(n)) << n;
  const size_t nStarted = bridge.started.size();
  fx.Step();
  EXPECT_EQ(bridge.started.size(), nStarted);
}

}  // namespace
