// The effect component through a recording effect bridge, and the collision component's probes
// through the intersection manager.
#include <gtest/gtest.h>

#include <vector>

#include "game/object/CollisionScene.h"
#include "game/object/ObjTestSupport.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjEffectBridge.h"
#include "physics/CollisionWorld.h"

using ORV::COrv7Obj_Effect;
using ORV::COrv7ObjBase;

namespace {

// Records every start (effect number) and stop (handle); starts answer handles from 100.
class RecordingBridge : public ORV::IOrv7ObjEffectBridge {
public:
  bool Exists() override { return true; }
  int32_t StartAircraftEffect(int32_t n, COrv7ObjBase*, float fScale, bool) override {
    scales.push_back(fScale);
    return Start(n);
  }
  // A point effect lands in both points and started, which lets a test tell it from an aircraft
  // effect with the same number.
  int32_t StartPointEffect(int32_t n, COrv7ObjBase*, bool) override {
    points.push_back(n);
    return Start(n);
  }
  int32_t StartPointEffectWithSkill(int32_t n, COrv7ObjBase*, bool) override { return Start(n); }
  int32_t StartEffectAt(int32_t n, float, float fY, float, float) override {
    lastY = fY;
    return Start(n);
  }
  int32_t StartArmsEffect(int32_t n, COrv7ObjBase*) override { return Start(n); }
  void StopEffect(int32_t h) override { stopped.push_back(h); }
  void FadeOutEffect(int32_t h) override { faded.push_back(h); }
  void StopObjectEffects(COrv7ObjBase*) override {}
  void ClearPointGroup(COrv7ObjBase*, int32_t) override {}
  bool IsNearEffect(const COrv7ObjBase*) override { return true; }
  bool IsInExplosionRange(const COrv7ObjBase*) override { return false; }
  void PlayExplosionSound(COrv7ObjBase*, int32_t nCue) override { sounds.push_back(nCue); }
  // The leading 22 marks a start and 23 a stop, so one list keeps the order of both. A stop has no
  // second value and stores 0.
  void RecordEffectStart(COrv7ObjBase*, int32_t nKind, int32_t nValue) override {
    replay.push_back({22, nKind, nValue});
  }
  void RecordEffectStop(COrv7ObjBase*, int32_t nWhich) override { replay.push_back({23, nWhich, 0}); }

  int32_t Start(int32_t n) {
    started.push_back(n);
    return nextHandle++;
  }
  struct Replay {
    int32_t nKind, a, b;
    // Lets whole replay lists be compared with EXPECT_EQ.
    bool operator==(const Replay&) const = default;
  };
  std::vector<int32_t> started, stopped, faded, sounds, points;
  std::vector<float> scales;
  std::vector<Replay> replay;
  // Handles are not reused, even after the component is reset, so the number tells which start a
  // stop or fade refers to. Handles that tests plant by hand stay below 100.
  int32_t nextHandle = 100;
  float lastY = 0.0f;
};

// Puts the recorder behind the global bridge pointer for the length of one test. The bridge is a
// member of the fixture, so TearDown has to clear that pointer before the fixture is destroyed,
// and it resets the component while the recorder is still in place.
class EffectTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SetObjEffectBridge(&bridge);
    obj.m_effect.Reset();
  }
  void TearDown() override {
    obj.m_effect.Reset();
    ORV::SetObjEffectBridge(nullptr);
  }
  // Takes the damage as a percentage and sets what is left: 20.5 leaves 79.5 percent of m_fMaxHp.
  void Damage(float fPercent) { obj.m_life.m_fHitPoints = obj.m_life.m_fMaxHp * (1.0f - fPercent / 100.0f); }
  RecordingBridge bridge;
  COrv7ObjBase obj;
};

// The thresholds are 20, 40, 60 and 80 percent, each with its own effect from 44 to 47. Exactly 20
// starts nothing, and a jump to 81 starts all four in one call.
TEST_F(EffectTest, SmokeLevelsStartStrictlyAboveEachFifth) {
  struct Case {
    float fDamage;
    std::vector<int32_t> started;
  } const kCases[] = {{20.0f, {}}, {20.5f, {44}}, {40.0f, {44}}, {41.0f, {44, 45}}, {81.0f, {44, 45, 46, 47}}};
  for (const Case& c : kCases) {
    // Without this reset the levels of the previous case would still be running and would not
    // start again.
    obj.m_effect.Reset();
    bridge.started.clear();
    Damage(c.fDamage);
    obj.m_effect.UpdateDamageSmoke(false);
    EXPECT_EQ(bridge.started, c.started) << c.fDamage;
    obj.m_effect.UpdateDamageSmoke(false);  // a running level is not started again
    EXPECT_EQ(bridge.started, c.started) << c.fDamage;
  }
  obj.m_effect.Reset();
  bridge.started.clear();
  // The damage is still 81 percent from the last case, so only the dead flag can keep the smoke
  // from starting.
  obj.m_life.m_uFlags |= ORV::COrv7Obj_Life::kDead;
  obj.m_effect.UpdateDamageSmoke(false);
  EXPECT_TRUE(bridge.started.empty());
}

// Each call moves the intensity by half of the 0.1 frame time towards its target: 0.05, 0.1, then
// back to 0.05 and 0. The effect starts on the first call and is faded out, not stopped, once the
// value has dropped below 0.01.
TEST_F(EffectTest, AnIntensityEffectHoldsForATenthAndFadesAtHalfTheFrameTime) {
  COrv7Obj_Effect& e = obj.m_effect;
  e.SetIntensityEffect(3, 27, 1.0f, 0.01f, 0.1f);
  ASSERT_EQ(bridge.started, std::vector<int32_t>{27});
  EXPECT_FLOAT_EQ(e.m_afIntensity[3], 0.05f);
  EXPECT_FLOAT_EQ(e.m_afHold[3], 0.1f);
  e.SetIntensityEffect(3, 27, 1.0f, 0.01f, 0.1f);  // still above: no second start
  EXPECT_EQ(bridge.started.size(), 1u);
  EXPECT_FLOAT_EQ(e.m_afIntensity[3], 0.1f);
  e.SetIntensityEffect(3, 27, 0.0f, 0.01f, 0.1f);
  EXPECT_FLOAT_EQ(e.m_afIntensity[3], 0.05f);
  EXPECT_TRUE(bridge.faded.empty());
  e.SetIntensityEffect(3, 27, 0.0f, 0.01f, 0.1f);
  EXPECT_EQ(bridge.faded, std::vector<int32_t>{100});
  EXPECT_EQ(e.m_anHandle[3], -1);
}

TEST(EffectScale, OnlyEffectCategoryObjectsGetAScale) {
  COrv7ObjBase o;
  o.m_nCategory = ORV::kObjCategoryEffect;
  // The scale is limited to the range 0 to 60. Another category, or no object at all, gives 0
  // whatever scale is passed.
  EXPECT_EQ(COrv7Obj_Effect::ClampEffectScale(5.0f, &o), 5.0f);
  EXPECT_EQ(COrv7Obj_Effect::ClampEffectScale(70.0f, &o), 60.0f);
  EXPECT_EQ(COrv7Obj_Effect::ClampEffectScale(-1.0f, &o), 0.0f);
  o.m_nCategory = ORV::kObjCategoryAircraft;
  EXPECT_EQ(COrv7Obj_Effect::ClampEffectScale(5.0f, &o), 0.0f);
  EXPECT_EQ(COrv7Obj_Effect::ClampEffectScale(5.0f, nullptr), 0.0f);
}

TEST_F(EffectTest, StoppingRecordsWhichTrackedEffectStopped) {
  COrv7Obj_Effect& e = obj.m_effect;
  e.StartShotDownEffect();
  EXPECT_EQ(bridge.started, std::vector<int32_t>{7});
  // Planted by hand, so that StopAll has two tracked effects to stop: this one and handle 100 from
  // the shot-down start. The lists below also fix their order, this one first.
  e.m_anHandle[COrv7Obj_Effect::kDamageHandle] = 55;
  e.StopAll();
  EXPECT_EQ(bridge.replay, (std::vector<RecordingBridge::Replay>{{23, 2, 0}, {23, 1, 0}}));
  EXPECT_EQ(bridge.stopped, (std::vector<int32_t>{55, 100}));
  EXPECT_EQ(e.m_anHandle[COrv7Obj_Effect::kShotDownHandle], -1);
}

TEST_F(EffectTest, ASecondShotDownStartStopsTheSmokeOfTheFirst) {
  // The aircraft's shot-down step and its destroy step both start the smoke, which runs until
  // stopped: the first one's handle is stopped, not lost.
  COrv7Obj_Effect& e = obj.m_effect;
  e.StartShotDownEffect();
  e.StartShotDownEffect();
  EXPECT_EQ(bridge.started, (std::vector<int32_t>{7, 7}));
  // The starts return 100 and 101. Just the first is stopped, and the second stays tracked so that
  // it can be stopped later.
  EXPECT_EQ(bridge.stopped, std::vector<int32_t>{100});
  EXPECT_EQ(e.m_anHandle[COrv7Obj_Effect::kShotDownHandle], 101);
}

TEST_F(EffectTest, AHitEffectIsRecordedWhenAsked) {
  COrv7Obj_Effect& e = obj.m_effect;
  e.m_anSmoke[2] = 9;
  e.m_anHandle[5] = 8;
  // Hit kind 2 first stops what was running in handle slot 5 and then smoke level 2, the planted 8
  // and 9. The last two arguments ask for a replay record and give its value, 32.
  EXPECT_EQ(e.PlayHitEffect(2, 5.0f, true, 32), 100);
  EXPECT_EQ(bridge.stopped, (std::vector<int32_t>{8, 9}));
  EXPECT_EQ(bridge.replay, (std::vector<RecordingBridge::Replay>{{22, 2, 32}}));
  e.PlayHitAndExplosion(false);
  EXPECT_EQ(bridge.sounds, std::vector<int32_t>{0});
}

TEST_F(EffectTest, TheDeathStartsTheModelsExplosionPointsAndOneAircraftExplosion) {
  obj.m_nCrashKind = 1;
  obj.m_effect.PlayDeathEffect(3.0f);
  EXPECT_EQ(bridge.points, (std::vector<int32_t>{2, 58}));
  // The third start is the aircraft explosion: it shares number 2 with a point effect but is
  // missing from points, and it alone adds a scale.
  EXPECT_EQ(bridge.started, (std::vector<int32_t>{2, 58, 2}));
  EXPECT_EQ(bridge.scales.size(), 1u);
}

TEST_F(EffectTest, GroundHitsStartTheirEffectAndSound) {
  struct Case {
    int32_t nKind;
    bool bAirOther;
    int32_t nEffect, nSound;
  } const kCases[] = {{0, false, 4, 2}, {1, false, 6, 1}, {2, false, 5, 3}, {6, true, 2, 0}, {3, false, -1, -1}};
  COrv7ObjBase other;
  for (const Case& c : kCases) {
    obj.m_effect.Reset();
    bridge.started.clear();
    bridge.sounds.clear();
    // One other object serves all cases, so its flags are written each time, also when they are 0.
    other.m_attribute.m_uFlags = c.bAirOther ? ORV::COrv7Obj_Attribute::kAir : 0u;
    obj.m_effect.PlayGroundHitEffect(c.nKind, &other);
    if (c.nEffect < 0) {
      EXPECT_TRUE(bridge.started.empty()) << c.nKind;
      continue;
    }
    ASSERT_FALSE(bridge.started.empty()) << c.nKind;
    // Only the first start is compared, which leaves room for further effects from the same hit.
    EXPECT_EQ(bridge.started.front(), c.nEffect) << c.nKind;
    EXPECT_EQ(bridge.sounds, std::vector<int32_t>{c.nSound}) << c.nKind;
  }
}

TEST_F(EffectTest, CutsceneObjectsDrivePartEffectsByTheirValues) {
  COrv7Obj_Effect& e = obj.m_effect;
  e.m_afPart[4] = 0.5f;
  e.m_afPart[7] = 0.25f;
  e.m_afPart[8] = 1.0f;
  e.m_afPart[10] = 1.0f;
  e.UpdatePartEffects();
  // These starts get handles 100 to 105 in this order, which the fade check further down relies
  // on.
  EXPECT_EQ(bridge.started, (std::vector<int32_t>{23, 27, 28, 29, 30, 57}));
  EXPECT_FLOAT_EQ(e.m_afIntensity[2], 0.5f);
  EXPECT_FLOAT_EQ(e.m_afIntensity[6], 0.25f);
  EXPECT_EQ(e.m_nLastUsed, 15);
  e.UpdatePartEffects();  // running handles are kept
  EXPECT_EQ(bridge.started.size(), 6u);
  // Part 8 alone keeps effects 27 to 30 alive. Zeroing it fades handles 101 to 104, while 100
  // (effect 23) and 105 (effect 57) go on running.
  e.m_afPart[8] = 0.0f;
  e.UpdatePartEffects();
  EXPECT_EQ(bridge.faded, (std::vector<int32_t>{101, 102, 103, 104}));
  EXPECT_EQ(e.GetPartValue(10), 1.0f);
  EXPECT_EQ(e.GetPartValue(12), 0.0f);
}

TEST_F(EffectTest, EventPointEffectsAndBurning) {
  COrv7Obj_Effect& e = obj.m_effect;
  for (int32_t k = 9; k <= 14; ++k) e.PlayEventPointEffect(k);
  // Six kinds are played but four effects start, so two of the kinds have none.
  EXPECT_EQ(bridge.started, (std::vector<int32_t>{34, 33, 35, 36}));
  bridge.started.clear();
  e.PlayBurnEffect(false);
  EXPECT_EQ(bridge.started.front(), 8);
  EXPECT_EQ(e.m_nBurningFrames, 5);
  // Seven updates against five burning frames: the counter stops at 0 instead of going negative,
  // and the debris count ends at 5, so the two extra updates add nothing.
  for (int i = 0; i < 7; ++i) e.UpdateBurning();
  EXPECT_EQ(e.m_nBurningFrames, 0);
  EXPECT_EQ(e.m_nDebrisCount, 5);
}

TEST_F(EffectTest, LandingDustStartsBelowTheRowsHeight) {
  // The first row has height limit 50 and interval 0.5. The tuning is static and shared by every
  // effect component, which is why the test zeroes it at the end.
  COrv7Obj_Effect::SetTuning({{50.0f, 80.0f}, {0.5f, 0.25f}, {0.0f, 0.0f}});
  obj.m_current.m_vPosition = {10.0f, 30.0f, 20.0f, 1.0f};
  obj.m_effect.m_vLastPosition = {10.0f, 30.0f, 20.0f, 0.0f};
  obj.m_effect.Update(0.1f, 0.0f);
  ASSERT_EQ(bridge.started, std::vector<int32_t>{13});
  // The start loads the timer with the row's interval. The next update, 0.1 later, finds it still
  // running and starts no dust.
  EXPECT_FLOAT_EQ(obj.m_effect.m_fDustTimer, 0.5f);
  obj.m_effect.Update(0.1f, 0.0f);
  EXPECT_EQ(bridge.started.size(), 1u);
  obj.m_current.m_vPosition.y = 60.0f;  // above the row's height
  // The timer is made to expire, so height 60 is the only thing left that can hold the dust back.
  // It is under the second row's 80, which shows that the first row applies.
  obj.m_effect.m_fDustTimer = -1.0f;
  obj.m_effect.m_vLastPosition = obj.m_current.m_vPosition;
  bridge.started.clear();
  obj.m_effect.Update(0.1f, 0.0f);
  EXPECT_TRUE(bridge.started.empty());
  COrv7Obj_Effect::SetTuning({{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}});
}

// Adds a collision scene and an intersection manager to the object manager fixture. The pool is
// allocated before the manager becomes the global instance. On the way out, requests are cleared
// first, then the instance pointer, and the objects go last.
class ProbeTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    objtest::ManagerTest::SetUp();
    intersect.AllocatePool();
    ORV::COrv7IntersectManager::SetInstance(&intersect);
    obj = Place(100.0f, 200.0f);
    // The ground probe starts from this next pose, at height 50.
    obj->m_next.m_vPosition = {100.0f, 50.0f, 200.0f, 1.0f};
    obj->m_collision.m_pOwner = obj;
  }
  void TearDown() override {
    intersect.ClearRequests();
    ORV::COrv7IntersectManager::SetInstance(nullptr);
    objtest::ManagerTest::TearDown();
  }
  objtest::CollisionScene scene;
  ORV::COrv7IntersectManager intersect;
  COrv7ObjBase* obj = nullptr;
};

TEST(ProbeFlags, ModesSelectTheTestFlags) {
  const struct {
    int32_t nMode;
    uint32_t uFlags;
  } kCases[] = {{2, 16}, {3, 2}, {4, 515}, {1, 8}, {5, 8}};
  // Modes 2, 3 and 4 have their own flags, and modes 1 and 5 share 8.
  for (const auto& c : kCases) EXPECT_EQ(ORV::COrv7Obj_Collision::GroundProbeFlags(c.nMode), c.uFlags) << c.nMode;
}

TEST_F(ProbeTest, TheGroundProbeRunsDownToMinusTen) {
  ORV::COrv7Obj_Collision& c = obj->m_collision;
  c.IssueGroundProbe(0.1f);
  EXPECT_EQ(c.m_pPending, nullptr);  // mode 0: no probe
  c.m_nProbeMode = 4;
  c.IssueGroundProbe(0.1f);
  ORV::COrv7IntersectRequest* r = c.m_pPending;
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_vStart.y, 50.0f);
  EXPECT_EQ(r->m_vEnd.y, -10.0f);
  EXPECT_EQ(r->m_vEnd.x, 100.0f);
  EXPECT_EQ(r->m_uFlags, ORV::COrv7IntersectRequest::kExtra | ORV::COrv7IntersectRequest::kCaller200);
  EXPECT_EQ(r->m_pQuery->uMask, ORV::COrv7IntersectManager::FilterBits(515));

  c.m_fProbeHeightOffset = 20000.0f;
  c.IssueGroundProbe(0.1f);
  ASSERT_NE(c.m_pPending, nullptr);
  // 50 plus 20000 is cut to 9999, the highest start allowed.
  EXPECT_EQ(c.m_pPending->m_vStart.y, 9999.0f);
  // 50 minus 70.5 is -20.5, under the fixed end at -10, so there is nothing to probe. The request
  // from the previous call is no longer pending either.
  c.m_fProbeHeightOffset = -70.5f;
  c.IssueGroundProbe(0.1f);
  EXPECT_EQ(c.m_pPending, nullptr);  // the raised start is below -10
}

// A probe takes two frames: it is issued, the scene step resolves it, and the next BeginFrame
// reads the answer. The order of the calls below matters for that reason.
TEST_F(ProbeTest, TheNextFrameFetchesTheHit) {
  ORV::COrv7Obj_Collision& c = obj->m_collision;
  c.m_nProbeMode = 2;
  c.IssueGroundProbe(0.1f);
  ORV::COrv7IntersectRequest* r = c.m_pPending;
  ASSERT_NE(r, nullptr);
  // Ground of the map areas whose top is at 12 (a segment meets a sphere body at its surface).
  ASSERT_NE(scene.Sphere({100.0f, 3.0f, 200.0f, 1.0f}, 9.0f, 0x04, 9), nullptr);
  scene.Step();
  c.BeginFrame(0.1f);
  EXPECT_TRUE(c.m_current.bHit);
  EXPECT_FLOAT_EQ(c.m_current.vHit.y, 12.0f);
  EXPECT_FLOAT_EQ(c.m_current.fDistance, 38.0f);
  EXPECT_EQ(c.m_current.nKind, 0);
  EXPECT_FALSE(c.m_previous.bHit);
  EXPECT_EQ(c.m_pPending, nullptr);  // read once
  // With no new probe issued, this call shifts the hit into m_previous and leaves m_current empty,
  // with the lowest float as its distance.
  c.BeginFrame(0.1f);
  EXPECT_TRUE(c.m_previous.bHit);
  EXPECT_FALSE(c.m_current.bHit);
  EXPECT_EQ(c.m_current.fDistance, -3.4028235e38f);
}

TEST_F(ProbeTest, AxisProbesRunFromTheLocalPoint) {
  ORV::COrv7Obj_Collision& c = obj->m_collision;
  EXPECT_EQ(c.ProbeAlongForward(0.0f, 1, {0, 0, 0, 1}), nullptr);
  ORV::COrv7IntersectRequest* r = c.ProbeAlongForward(30.0f, 1, {0, 0, 5, 1});
  ASSERT_NE(r, nullptr);
  // The local point is placed by the object's pose, 200 plus 5, and the length is added along the
  // axis: 205 plus 30 is 235.
  EXPECT_EQ(r->m_vStart.z, 205.0f);
  EXPECT_EQ(r->m_vEnd.z, 235.0f);
  r = c.ProbeAlongUp(-10.0f, 1, {0, 0, 0, 1});
  ASSERT_NE(r, nullptr);
  // A negative length runs the other way. Starting at m_next's height of 50 would end at 40, so
  // this probe does not start from the next pose.
  EXPECT_EQ(r->m_vEnd.y, -10.0f);
}

}  // namespace
