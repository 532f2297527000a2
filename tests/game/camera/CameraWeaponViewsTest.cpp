/*
 * Drives the gun, missile-chase and missile-impact views directly, with no camera manager between.
 * A test builds a view on its own COrv7CameraGame and the shared director, gives it a pass record
 * or fills the director's event context, then steps it at 30 frames a second. Results are read
 * from the view's fields, the owner's locator, the events raised in the director and the calls
 * counted by the world. The director therefore needs its world set before a view starts, and a
 * followed object has to be in the object scope for as long as it should count as present.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraImplWeapon.h"
#include "game/camera/CameraViewTestWorld.h"

namespace {

constexpr float kCameraWeaponViewsDt = 1.0f / 30.0f;

class WeaponViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    d.SetWorld(&world);
    scope.Add(&player);
  }
  // Looks only at the first m_nRaisedEvents entries, so zeroing that count is enough to forget
  // earlier events; an event raised in three frames counts three times.
  int32_t CountRaised(int32_t nEvent) const {
    return static_cast<int32_t>(std::count(d.m_anRaisedEvents, d.m_anRaisedEvents + d.m_nRaisedEvents, nEvent));
  }
  // Declared before the director, which is given its address, so that it is destroyed after the
  // director.
  viewtest::ViewWorld world;
  ORV::COrv7CameraGameDirector d;
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  CameraView previous;
};

// The last argument but one of Start is the camera that was active before. After 5, 14 or 56 the
// first frame already stands at the pass end: time 2 s and x = 3, the key with i = 3. After 0 or 2
// the pass plays normally, so one frame leaves the time at 1/30 s, early in the first 0.5 s
// interval. Update returns 0 either way: a held view does not report itself finished.
TEST_F(WeaponViewTest, GunEnteredFromTheDfmAndAsmHudsHoldsTheLastFrame) {
  viewtest::Pass pass(4);  // keys at (i, 2i, 3i), 2 s
  const struct {
    int32_t nPrevious;
    bool bHeld;
  } cases[] = {{5, true}, {14, true}, {56, true}, {0, false}, {2, false}};
  for (const auto& c : cases) {
    COrv7CameraGame owner(20, &d);
    COrv7CameraImpl_Gun view(&owner, &d, 0);
    view.SetPassData(0, &pass.record, "gun");
    ASSERT_TRUE(view.Start(previous, c.nPrevious, false));
    view.HandleInput(kCameraWeaponViewsDt, nullptr, false, false);
    EXPECT_EQ(view.Update(kCameraWeaponViewsDt), 0);
    const float x = owner.m_locator.m_vPosition.x;
    if (c.bHeld) {
      EXPECT_FLOAT_EQ(view.m_fPassTime, 2.0f) << c.nPrevious;
      EXPECT_EQ(view.m_bAtEnd, 1);
      EXPECT_NEAR(x, 3.0f, 1e-4f) << c.nPrevious;
    } else {
      EXPECT_NEAR(view.m_fPassTime, kCameraWeaponViewsDt, 1e-6f) << c.nPrevious;
      EXPECT_LT(x, 0.5f) << c.nPrevious;
    }
  }
}

TEST_F(WeaponViewTest, ChaseWhoseMissileIsGoneRaises24EveryFrame) {
  viewtest::Pass pass(4, 1);
  ORV::COrv7ObjBase missile;
  scope.Add(&missile);
  // Start takes its missile from the event context, so this has to come first.
  d.m_eventContext.SetChasedWeapon(&missile, &player);
  COrv7CameraGame owner(22, &d);
  COrv7CameraImpl_MissileChase view(&owner, &d);
  view.SetPassData(0, &pass.record, "chase");
  ASSERT_TRUE(view.Start(previous, 0, false));
  EXPECT_EQ(view.GetFollowedObject(), &missile);
  // Forgets whatever Start raised, so the counts below cover updates only.
  d.m_nRaisedEvents = 0;
  // 100 frames are about 3.3 s, longer than the 2 s pass, so a pass that did not loop would have
  // ended here.
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(view.Update(kCameraWeaponViewsDt), 0);  // the pass loops
  EXPECT_EQ(CountRaised(24), 0);
  // The missile variable still exists; leaving the scope is what makes it gone for the view.
  scope.Remove(&missile);
  // The view keeps running and repeats the event each frame instead of ending itself: three
  // updates, three events.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(view.Update(kCameraWeaponViewsDt), 0);
  EXPECT_EQ(CountRaised(24), 3);
  view.Stop(previous);
  EXPECT_EQ(d.m_eventContext.GetChasedWeapon(), nullptr);
}

// A world whose chased missile is of type 12 and flies at a target.
class MissileWorld : public viewtest::ViewWorld {
public:
  bool GetMissileReadings(ORV::COrv7ObjBase*, int32_t* pState, uint32_t* pFlags, int32_t* pType,
                          zylib::Vector4* pTarget) override {
    *pState = 1;
    *pFlags = 0;
    *pType = 12;
    *pTarget = target;
    return true;
  }
  zylib::Vector4 target{};
};

// Straight up and straight down are the hard cases: there the shot direction is parallel to the
// world's vertical, and a side axis made from the cross product of the two would have no length.
// The steep case, 100 up and 50 along z, has length 111.8 and gives a forward row of about (0,
// 0.894, 0.447).
TEST_F(WeaponViewTest, ChaseFrameIsARotationForEveryShotDirection) {
  MissileWorld mw;
  d.SetWorld(&mw);
  ORV::COrv7ObjBase missile;
  missile.m_current.m_mtxRotation.SetIdentity();
  missile.m_current.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
  scope.Add(&missile);
  COrv7CameraGame owner(22, &d);
  COrv7CameraImpl_MissileChase view(&owner, &d);
  view.SetFollowedObject(&missile);
  zylib::Vector4 p;
  view.GetFollowedPosition(&p);
  // Straight up, straight down, level, steep.
  const zylib::Vector4 kTargets[] = {
      {p.x, p.y + 400, p.z, 1}, {p.x, p.y - 300, p.z, 1}, {p.x + 100, p.y, p.z, 1}, {p.x, p.y + 100, p.z + 50, 1}};
  for (const zylib::Vector4& t : kTargets) {
    mw.target = t;
    zylib::Matrix44 m;
    view.AdjustViewMatrix(&m);
    for (int r = 0; r < 3; ++r) {
      const zylib::Vector4& v = m.row[r];
      EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 1.0f, 1e-5f) << r << " to " << t.x << "," << t.y << "," << t.z;
    }
    const zylib::Vector4 &a = m.row[0], &b = m.row[1], &f = m.row[2];
    EXPECT_NEAR(a.x * b.x + a.y * b.y + a.z * b.z, 0.0f, 1e-5f);
    EXPECT_NEAR(a.x * f.x + a.y * f.y + a.z * f.z, 0.0f, 1e-5f);
    zylib::Vector4 p;
    view.GetFollowedPosition(&p);
    const float dx = t.x - p.x, dy = t.y - p.y, dz = t.z - p.z;
    const float fLen = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(f.x, dx / fLen, 1e-5f);  // forward points at the target
    EXPECT_NEAR(f.y, dy / fLen, 1e-5f);
    EXPECT_NEAR(f.z, dz / fLen, 1e-5f);
  }
  // mw is local and goes away before the director does, so the fixture's world is put back.
  d.SetWorld(&world);
}

// A pass is bound, so the refusal comes from the empty event context alone.
TEST_F(WeaponViewTest, ChaseWithoutAMissileRefuses) {
  viewtest::Pass pass(4, 1);
  COrv7CameraGame owner(22, &d);
  COrv7CameraImpl_MissileChase view(&owner, &d);
  view.SetPassData(0, &pass.record, "chase");
  EXPECT_FALSE(view.Start(previous, 0, false));
}

// The pass is set by hand and Start is not called. At its end 384 switches to 385 within the same
// Update, restarting the time and returning 0, while 383 ends the view with 1.
TEST_F(WeaponViewTest, ImpactPass384GoesOnWith385) {
  viewtest::Pass pass(4);
  for (const int32_t nPass : {384, 383}) {
    COrv7CameraGame owner(23, &d);
    COrv7CameraImpl_MissileImpact view(&owner, &d);
    view.m_apPass[0] = &pass.record;
    view.m_anPassNumber[0] = nPass;
    int32_t nResult = 0, nFrames = 0;
    // Stops in the very frame of the switch, which is why the pass time can be compared with
    // exactly 0. The limit of 200 frames is well beyond the 2 s pass.
    while (view.GetActivePassNumber() == nPass && nResult == 0 && nFrames < 200) {
      nResult = view.Update(kCameraWeaponViewsDt);
      ++nFrames;
    }
    if (nPass == 384) {
      EXPECT_EQ(nResult, 0);
      EXPECT_EQ(view.GetActivePassNumber(), 385);
      EXPECT_EQ(view.m_bFollowUp, 1);
      EXPECT_EQ(view.m_fPassTime, 0.0f);
      EXPECT_EQ(view.m_bEnded, 0);
    } else {
      EXPECT_EQ(nResult, 1);
      EXPECT_EQ(view.m_bEnded, 1);
    }
  }
}

// The shot kind is already decided when Start refuses, but the world has not yet been told of an
// impact camera.
TEST_F(WeaponViewTest, ImpactRefusedByTheFollowSetStartsNothing) {
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  d.m_eventContext.target.Set(&target);
  d.m_eventContext.passLabel = 5;
  COrv7CameraGame owner(23, &d);
  COrv7CameraImpl_MissileImpact view(&owner, &d);
  EXPECT_FALSE(view.Start(previous, 0, false));
  EXPECT_EQ(view.m_nShotKind, COrv7CameraImpl_MissileImpact::kShotTarget);
  EXPECT_EQ(world.nImpactStarts, 0);
}

TEST_F(WeaponViewTest, ImpactWithoutALabelPicksItsPassByTheTargetFlags) {
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  const struct {
    uint8_t bInCone;
    int32_t nPass;
    uint8_t bScale;
  } cases[] = {{1, 25, 0}, {0, 17, 1}};
  for (const auto& c : cases) {
    // Set anew for each case, because the view empties the context's target when it takes it over.
    d.m_eventContext.SetTarget(&target, c.bInCone != 0, false, true);
    d.m_eventContext.passLabel = 0;
    COrv7CameraGame owner(23, &d);
    COrv7CameraImpl_MissileImpact view(&owner, &d);
    // The world holds no record for pass 25 or 17, so only the choice of pass is checked and not
    // the result of Start.
    view.Start(previous, 0, false);
    EXPECT_EQ(view.GetPassNumber(0), c.nPass);
    EXPECT_EQ(view.m_bScaleBySize, c.bScale);
    EXPECT_EQ(view.GetFollowedObject(), &target);
    EXPECT_EQ(d.m_eventContext.target.Get(), nullptr);  // taken over by the view
  }
}

TEST_F(WeaponViewTest, FactoryBuildsTheWeaponRows) {
  const struct {
    int32_t nCamera;
    const char* pszName;
  } cases[] = {{20, "Gun"},           {21, "Gun"},           {42, "Gun"},           {54, "Gun"},
               {22, "MissileChase"},  {26, "MissileChase"},  {61, "MissileChase"},  {23, "MissileImpact"},
               {24, "MissileImpact"}, {32, "MissileImpact"}, {33, "MissileImpact"}};
  for (const auto& c : cases) {
    COrv7CameraGame owner(c.nCamera, &d);
    COrv7CameraImplFactory factory(&owner, &d);
    COrv7CameraImpl* p = factory.Create(c.nCamera);
    ASSERT_NE(p, nullptr) << c.nCamera;
    EXPECT_STREQ(p->GetName(), c.pszName);
    if (c.nCamera == 42) {
      EXPECT_EQ(static_cast<COrv7CameraImpl_Gun*>(p)->m_nMode, 2);
    }
    // The caller owns the view that Create returns.
    delete p;
  }
}

}  // namespace
