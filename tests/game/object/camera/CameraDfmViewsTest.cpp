/*
 * Exercises the pursuit camera views (chase, cockpit, HUD and two entry shots) with a fake player
 * locked onto a target 300 units away. The fixture builds a director over a test world, registers
 * both objects and clears the global settings. A case then places the target by angle, starts a
 * view and steps it at 30 updates a second. Results are read from the owning COrv7CameraGame,
 * whose locator and lens carry the picture, and from the value of Update: 0 while the view runs, 1
 * when it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "fakes/CameraPlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImplDfm.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraTargetBearing.h"
#include "game/camera/CameraViewTestWorld.h"
#include "game/input/GameInputRecord.h"
#include "save/SettingParamList.h"

namespace {

constexpr float kCameraDfmViewsDt = 1.0f / 30.0f;
constexpr float kDegToRad = 0.017453292f;

// A player with its target; the camera option 110 as the case asks.
class DfmViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7CameraParameter::Destroy();
    // The settings are copied out before the Clear; the other way round, TearDown would write an
    // empty list back over the real one.
    GetCurrentSettingParamList().CopyTo(saved);
    GetCurrentSettingParamList().Clear();
    d.SetWorld(&world);
    scope.Add(&player);
    scope.Add(&target);
    player.m_current.m_vPosition = {10.0f, 500.0f, 20.0f, 1.0f};
    player.m_startLocator = player.m_current;  // the view locator B
    target.m_current.m_mtxRotation.SetIdentity();
    target.m_nCategory = ORV::kObjCategoryAircraft;
    // This copy is taken before AimAt moves the target, so the two aircraft stand at different
    // places. The second aircraft is prepared but not registered; only the case that swaps
    // aircraft adds it to the scope.
    other.m_current = target.m_current;
    other.m_nCategory = ORV::kObjCategoryAircraft;
    player.m_lockon.m_target.Set(&target);
    AimAt(0.0f);
  }
  void TearDown() override {
    saved.CopyTo(GetCurrentSettingParamList());
    COrv7CameraParameter::Destroy();
  }
  // The target 300 ahead of the player, yawed by the angle (degrees) off the nose.
  void AimAt(float fDegrees) {
    // The angle runs from +Z towards +X at the player's own height, so only yaw changes: 30
    // degrees puts the target at +150 in x and about +259.8 in z.
    const float a = fDegrees * kDegToRad;
    const zylib::Vector4& p = player.m_current.m_vPosition;
    target.m_current.m_vPosition = {p.x + 300.0f * std::sin(a), p.y, p.z + 300.0f * std::cos(a), 1.0f};
  }
  // Binds pass slots 0 and 1 to the same atlas record before starting and expects the start to
  // succeed. Cases in which Start has to fail, or which need other passes, construct their view
  // directly instead.
  template <class View>
  std::unique_ptr<View> Started(COrv7CameraGame* pOwner) {
    auto p = std::make_unique<View>(pOwner, &d);
    p->SetPassData(0, &atlas.record, "atlas");
    p->SetPassData(1, &atlas.record, "free");
    EXPECT_TRUE(p->Start(previous, 0, false));
    return p;
  }

  COrv7SettingParamList saved;
  // Declared before the director that is given its address: members are destroyed in reverse
  // order, so the world outlives the director.
  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::PlayerFake player;
  ORV::COrv7ObjBase target;
  ORV::COrv7ObjBase other;
  atlasdata::Atlas atlas;
  CameraView previous;
};

// Reduces the nine rotation components to their largest absolute difference, so one component out
// of line is enough to decide. With bSame false the tolerance is ignored and the difference must
// exceed a fixed 0.01, which is why those callers pass 0.
void ExpectSameRows(const zylib::Matrix34& a, const zylib::Matrix34& b, float fTolerance, bool bSame) {
  float fMax = 0.0f;
  for (int r = 0; r < 3; ++r) {
    fMax = std::fmax(fMax, std::fabs(a.row[r].x - b.row[r].x));
    fMax = std::fmax(fMax, std::fabs(a.row[r].y - b.row[r].y));
    fMax = std::fmax(fMax, std::fabs(a.row[r].z - b.row[r].z));
  }
  if (bSame)
    EXPECT_LT(fMax, fTolerance);
  else
    EXPECT_GT(fMax, 0.01f);
}

TEST_F(DfmViewTest, OffAxisWeightRampsBetweenTheSetsAnglesOnlyWithOptionZero) {
  // The 0 has to be stored explicitly, because SetUp emptied the list and an absent option counts
  // as "no turn", not as 0.
  GetCurrentSettingParamList().SetValue(110, 0);
  zylib::Matrix34 frame;
  frame.SetIdentity();
  // The weights fit a ramp from 5 to 25 degrees for the chase set and from 10 to 20 for the
  // cockpit set. At 15 degrees both are halfway: (15 - 5) / 20 = 0.5 and (15 - 10) / 10 = 0.5. The
  // negative angles show that the side does not matter.
  const struct {
    bool bCockpit;
    float fDegrees;
    float fWeight;
  } cases[] = {{false, 0.0f, 0.0f},  {false, 4.9f, 0.0f},  {false, 15.0f, 0.5f}, {false, 25.1f, 1.0f},
               {false, 60.0f, 1.0f}, {true, 9.9f, 0.0f},   {true, 15.0f, 0.5f},  {true, 20.1f, 1.0f},
               {false, -15.0f, 0.5f}, {true, -30.0f, 1.0f}};
  for (const auto& c : cases) {
    AimAt(c.fDegrees);
    const TargetLookSet set = c.bCockpit ? GetDfmCockpitLookSet() : GetDfmTpLookSet();
    EXPECT_NEAR(TargetOffAxisRamp(&player, &target, frame, set, player.m_current.m_vPosition), c.fWeight, 1e-3f)
        << c.fDegrees << (c.bCockpit ? " cockpit" : " chase");
  }
  // Option 110 absent or non-zero: no turn at all.
  AimAt(60.0f);
  // -1 stands for "absent": the list is cleared and nothing is stored. At 60 degrees the weight
  // would be 1 with option 0, so an exact 0 can only come from the option.
  for (int32_t nSetting : {-1, 1, 2}) {
    GetCurrentSettingParamList().Clear();
    if (nSetting >= 0) GetCurrentSettingParamList().SetValue(110, nSetting);
    EXPECT_EQ(TargetOffAxisRamp(&player, &target, frame, GetDfmTpLookSet(), player.m_current.m_vPosition), 0.0f);
  }
  EXPECT_EQ(TargetOffAxisRamp(&player, nullptr, frame, GetDfmTpLookSet(), player.m_current.m_vPosition), 0.0f);
}

// With the control at rest the results fit weight x (1 - damping / 2), the damping being held to
// 0..1 first: 0.5 gives 1 - 0.25 = 0.75, 3.0 counts as 1 and gives 0.5, and -1.0 counts as 0 and
// leaves 0.8 as it was.
TEST_F(DfmViewTest, ControlDampingScalesAPlanesWeight) {
  EXPECT_FLOAT_EQ(DampByControl(&player, 1.0f, 0.5f), 0.75f);  // control 8 at rest (0)
  EXPECT_FLOAT_EQ(DampByControl(&player, 1.0f, 3.0f), 0.5f);   // damping clamped to 1
  EXPECT_FLOAT_EQ(DampByControl(&player, 0.8f, -1.0f), 0.8f);
  EXPECT_FLOAT_EQ(DampByControl(&target, 0.8f, 0.5f), 0.8f);   // not a player plane
}

// Within the start angle, or with option 110 non-zero or absent, the chase and cockpit views keep
// the plain pass pose; far off the nose they turn.
TEST_F(DfmViewTest, ChaseAndCockpitKeepThePlainPoseNearTheNoseOrWithOptionSet) {
  for (bool bCockpit : {false, true}) {
    // Just inside the angle at which each set starts to turn: 10 degrees for the cockpit, 5 for
    // the chase view.
    const float fNear = bCockpit ? 9.0f : 4.0f;
    // Each call builds a new owner and view, so no blend or timer carries over from one setting to
    // the next. The rotation is returned by value because the owner ends with the call.
    auto run = [&](int32_t nSetting, float fDegrees) {
      GetCurrentSettingParamList().Clear();
      if (nSetting >= 0) GetCurrentSettingParamList().SetValue(110, nSetting);
      AimAt(fDegrees);
      COrv7CameraGame owner(bCockpit ? 4 : 3, &d);
      if (bCockpit) {
        auto v = Started<COrv7CameraImpl_DfmCockpit>(&owner);
        EXPECT_EQ(v->Update(kCameraDfmViewsDt), 0);
      } else {
        auto v = Started<COrv7CameraImpl_DfmThirdPerson>(&owner);
        EXPECT_EQ(v->Update(kCameraDfmViewsDt), 0);
      }
      return owner.m_locator.m_mtxRotation;
    };
    // The plain pose: the look point straight ahead, no turn.
    const zylib::Matrix34 plain = run(0, 0.0f);
    ExpectSameRows(run(0, fNear), plain, 1e-4f, true);
    ExpectSameRows(run(0, 40.0f), plain, 0.0f, false);
    if (!bCockpit) {
      // The chase view's look point lies off its axis: with the turn off only the base pose stays.
      ExpectSameRows(run(-1, 40.0f), run(1, 40.0f), 1e-5f, true);
      ExpectSameRows(run(-1, 40.0f), run(0, 40.0f), 0.0f, false);
    } else {
      // For the cockpit the poses can be compared with the straight-ahead one directly: with the
      // turn off, a target at 40 degrees leaves no trace in the rotation.
      ExpectSameRows(run(-1, 40.0f), plain, 1e-5f, true);
      ExpectSameRows(run(1, 40.0f), plain, 1e-5f, true);
    }
  }
}

TEST_F(DfmViewTest, ANewPursuedAircraftEndsTheChaseAtOnce) {
  COrv7CameraGame owner(3, &d);
  auto v = Started<COrv7CameraImpl_DfmThirdPerson>(&owner);
  // Start records the serial of the pursued aircraft. That number, not the slot or the generation,
  // is what later tells a replacement from the same aircraft.
  EXPECT_EQ(v->m_nTargetSerial, target.m_nSerial);
  EXPECT_EQ(v->m_relay.m_bSnap, 1);  // the relay's first sample jumps
  EXPECT_EQ(v->Update(kCameraDfmViewsDt), 0);
  // Another aircraft takes the pursued aircraft's slot and generation.
  const int32_t nId = target.m_nObjId;
  // Removal comes first so that the newcomer is given the freed slot. With the generation copied
  // as well, the serial is the only identity left that differs, and the ASSERT lines confirm this
  // before the view is judged.
  scope.Remove(&target);
  scope.Add(&other);
  ASSERT_EQ(other.m_nObjId, nId);
  other.SetGeneration(target.m_nGeneration);
  ASSERT_NE(other.m_nSerial, target.m_nSerial);
  EXPECT_EQ(v->Update(kCameraDfmViewsDt), 1);
  zylib::Vector4 t;
  owner.GetTargetPosition(&t);
  // The target stands at z = 20 + 300 = 320 while the newcomer kept its earlier position, so a
  // match shows that the owner already reports the new aircraft in the very update that ends the
  // view.
  EXPECT_EQ(t.z, other.m_current.m_vPosition.z);
}

TEST_F(DfmViewTest, PursuitViewsEndFiveSecondsAfterTheHoldEnds) {
  COrv7CameraGame o3(3, &d), o4(4, &d), o5(5, &d);
  auto chase = Started<COrv7CameraImpl_DfmThirdPerson>(&o3);
  auto cockpit = Started<COrv7CameraImpl_DfmCockpit>(&o4);
  auto hud = Started<COrv7CameraImpl_DfmHud>(&o5);
  COrv7CameraImpl* views[] = {chase.get(), cockpit.get(), hud.get()};
  // All three views are started up front but stepped one after another, and each still needs its
  // own full run. The time therefore comes from the steps passed to a view's own Update, not from
  // a shared clock.
  for (COrv7CameraImpl* v : views) {
    int32_t nFrame = 0;
    while (nFrame < 200 && v->Update(kCameraDfmViewsDt) == 0) ++nFrame;
    // Five seconds at 1/30 are 150 updates; one either way allows for rounding in the summed
    // steps. The cap of 200 keeps a view that never ends from hanging the test.
    EXPECT_GE(nFrame, 149) << v->GetName();
    EXPECT_LE(nFrame, 151) << v->GetName();
    EXPECT_EQ(v->Update(kCameraDfmViewsDt), 0) << v->GetName();  // the timer counts again from 0
  }
}

TEST_F(DfmViewTest, WithoutAPursuedAircraftTheViewsRefuseOrHoldIdentity) {
  // The lock-on is cleared before any view is started. Cockpit and HUD then refuse to start, while
  // the chase view starts, records serial 0 and keeps running with an identity rotation at the
  // origin.
  player.m_lockon.m_target.Set(nullptr);
  COrv7CameraGame o3(3, &d), o4(4, &d), o5(5, &d);
  COrv7CameraImpl_DfmCockpit cockpit(&o4, &d);
  COrv7CameraImpl_DfmHud hud(&o5, &d);
  cockpit.SetPassData(0, &atlas.record, "atlas");
  hud.SetPassData(0, &atlas.record, "atlas");
  EXPECT_FALSE(cockpit.Start(previous, 0, false));
  EXPECT_FALSE(hud.Start(previous, 0, false));
  COrv7CameraImpl_DfmThirdPerson chase(&o3, &d);
  chase.SetPassData(0, &atlas.record, "atlas");
  EXPECT_TRUE(chase.Start(previous, 0, false));
  EXPECT_EQ(chase.m_nTargetSerial, 0);
  EXPECT_EQ(chase.Update(kCameraDfmViewsDt), 0);
  EXPECT_EQ(o3.m_locator.m_mtxRotation.row[0].x, 1.0f);
  EXPECT_EQ(o3.m_locator.m_vPosition.z, 0.0f);
}

TEST_F(DfmViewTest, APursuedAircraftAtANonFinitePositionCountsAsNone) {
  COrv7CameraGame o3(3, &d), o4(4, &d), o5(5, &d);
  auto chase = Started<COrv7CameraImpl_DfmThirdPerson>(&o3);
  auto cockpit = Started<COrv7CameraImpl_DfmCockpit>(&o4);
  auto hud = Started<COrv7CameraImpl_DfmHud>(&o5);
  // Set after the starts, so views already running lose their aircraft. One bad component is
  // enough, and the views neither end nor pass the NaN on: Update still gives 0 and the locator
  // falls back to identity.
  target.m_current.m_vPosition.x = std::numeric_limits<float>::quiet_NaN();
  COrv7CameraGame* owners[] = {&o3, &o4, &o5};
  COrv7CameraImpl* views[] = {chase.get(), cockpit.get(), hud.get()};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(views[i]->Update(kCameraDfmViewsDt), 0);
    const zylib::CZyLocator& l = owners[i]->m_locator;
    EXPECT_EQ(l.m_mtxRotation.row[0].x, 1.0f) << views[i]->GetName();
    EXPECT_EQ(l.m_mtxRotation.row[2].z, 1.0f) << views[i]->GetName();
    EXPECT_EQ(l.m_vPosition.x, 0.0f) << views[i]->GetName();
  }
}

TEST_F(DfmViewTest, CockpitFreeLookFollowsTheStickAtSevenASecond) {
  COrv7CameraGame owner(4, &d);
  auto v = Started<COrv7CameraImpl_DfmCockpit>(&owner);
  GameInputRecord in;
  in.fFreeLookX = 1.0f;
  v->HandleInput(kCameraDfmViewsDt, &in, true, true);
  EXPECT_FLOAT_EQ(v->m_fFreeLookX, 7.0f * kCameraDfmViewsDt);
  EXPECT_EQ(v->m_fFreeLookY, 0.0f);
  const float fX = v->m_fFreeLookX;
  v->HandleInput(kCameraDfmViewsDt, &in, true, false);  // not allowed: heads back to 0
  // The return uses the same rate of 7 on what is left: the first step reached 7 / 30 = 0.2333,
  // and the next removes 0.2333 of that, leaving about 0.179.
  EXPECT_FLOAT_EQ(v->m_fFreeLookX, fX - fX * 7.0f * kCameraDfmViewsDt);
  // The free look is carried from one update to the next, so a NaN taken in once would stay. The
  // value must remain finite even though the input is not.
  in.fFreeLookY = std::numeric_limits<float>::quiet_NaN();
  v->HandleInput(kCameraDfmViewsDt, &in, true, true);
  EXPECT_TRUE(std::isfinite(v->m_fFreeLookY));
  EXPECT_EQ(v->Update(kCameraDfmViewsDt), 0);
}

TEST_F(DfmViewTest, HudAtRestAsksForThePendingLookAndTakesTheHudLens) {
  COrv7CameraGame owner(5, &d);
  auto hud = Started<COrv7CameraImpl_DfmHud>(&owner);
  GameInputRecord in;
  d.m_eventContext.pendingLook = 0;
  hud->HandleInput(kCameraDfmViewsDt, &in, true, true);
  EXPECT_EQ(d.m_eventContext.pendingLook, 1);
  // Put back to 0 before the second call, since otherwise the 1 left by the first would hide
  // whether this one asked.
  d.m_eventContext.pendingLook = 0;
  hud->HandleInput(kCameraDfmViewsDt, &in, true, false);  // no free look: not asked
  EXPECT_EQ(d.m_eventContext.pendingLook, 0);
  EXPECT_EQ(hud->Update(kCameraDfmViewsDt), 0);
  EXPECT_FLOAT_EQ(owner.m_lens.afValue[3], 0.44f);
}

TEST_F(DfmViewTest, EntryShotsFollowTheTargetAndTheHudShotEndsWithItsPass) {
  viewtest::Pass timing(5);  // 2 s
  COrv7CameraGame o6(6, &d), o8(8, &d);
  COrv7CameraImpl_DfmEntry entry(&o6, &d);
  entry.SetPassData(0, &timing.record, "entry");
  EXPECT_TRUE(entry.Start(previous, 3, false));
  EXPECT_EQ(entry.GetFollowedObject(), &target);
  EXPECT_FLOAT_EQ(entry.GetSpeedScale(), 0.5f);
  EXPECT_EQ(entry.Update(kCameraDfmViewsDt), 0);

  COrv7CameraImpl_DfmHudEntry hud(&o8, &d);
  hud.SetPassData(0, &atlas.record, "atlas");
  hud.SetPassData(2, &timing.record, "timing");
  // A trial start reports whether the shot could run but must leave the view untouched, so the
  // followed object is checked between the trial and the real start.
  EXPECT_TRUE(hud.Start(previous, 5, true));
  EXPECT_EQ(hud.GetFollowedObject(), nullptr);  // a trial start does nothing
  EXPECT_TRUE(hud.Start(previous, 5, false));
  EXPECT_EQ(hud.GetFollowedObject(), &target);
  // Counts the updates before the end. The length follows the 2 s pass in slot 2, about 60
  // updates, not the atlas in slot 0.
  int32_t nFrame = 0;
  while (nFrame < 200 && hud.Update(kCameraDfmViewsDt) == 0) ++nFrame;
  EXPECT_NEAR(nFrame * kCameraDfmViewsDt, 2.0f, 2.5f * kCameraDfmViewsDt);
  // The eye turns onto the target: its forward axis (-z) points at it.
  const zylib::Vector4 f = o8.m_locator.m_mtxRotation.row[2];
  // Row 2 points backwards from the view direction and the target lies towards +Z, so a camera
  // facing it has a z near -1 here; -0.9 allows about 26 degrees of error.
  EXPECT_LT(f.z, -0.9f);
}

}  // namespace
