// The bomb sight (predicted marker, released bombs' markers, area-weapon markers) and the SAAM
// guidance circle.
#include <gtest/gtest.h>

#include <cmath>

#include "game/arms/ArmsHudTuning.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/BombPredictor.h"
#include "game/hud/HudArms.h"
#include "game/hud/HudParameter.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"
#include "render/RenderTexturePool.h"

namespace {

using hudtest::DrawCall;
using hudtest::Flying;
using hudtest::Pilot;
using zylib::Vector4;

// Registers itself as the predictor in use for as long as it lives, so a test only has to declare
// it as a local. Copying is deleted because the destructor of a copy would clear the instance
// while the first object is still in use.
class Predictor : public COrv7BombPredictor {
public:
  Predictor() { SetInstance(this); }
  ~Predictor() override { SetInstance(nullptr); }
  Predictor(const Predictor&) = delete;
  Predictor& operator=(const Predictor&) = delete;
  float GetImpactRadius(int32_t, int32_t) const override { return 60.0f; }
  // Gives a point for kinds 15 to 17 only and leaves the output untouched otherwise, so a marker
  // for kind 14 must get its place from somewhere else.
  bool GetImpactPoint(int32_t nKind, Vector4* pOut) const override {
    if (!bHasPoint || nKind < 15 || nKind > 17) return false;
    *pOut = point;
    return true;
  }
  bool IsTargetInBlast() const override { return bBlast; }
  bool IsSuppressed() const override { return false; }
  bool bHasPoint = true;
  bool bBlast = false;
  Vector4 point = {100.0f, 0.0f, 2000.0f, 1.0f};
};

class HudArmsTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    saved = GetArmsHudTuning();
    Param().m_fClock = 0.5f;  // 0.3-second blink off
    pilot.m_current.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  }
  void TearDown() override {
    // Tuning and play mode are global and changed by the tests, so both are put back for the next
    // one.
    GetArmsHudTuning() = saved;
    COrv7PlayMode::Set(true, true, false);
    HudTest::TearDown();
  }
  COrv7HudParameter& Param() { return hud->GetParameter(); }
  static SArmsWeapon Bomb(int32_t nSerial, int32_t nClass = 3) {
    SArmsWeapon w;
    w.nKind = 2;
    w.nClass = nClass;
    w.nOwnerId = 0;
    w.nShotSerial = nSerial;
    return w;
  }
  // Sets the target handle and the locked candidate together. Clearing bLocked alone is enough to
  // end the lock later, with the handle still set.
  void Lock(Pilot* pTarget) {
    pilot.m_lockon.m_target.Set(pTarget);
    pilot.m_lockon.m_nCandidates = 1;
    pilot.m_lockon.m_aCandidates[0].bLocked = 1;
  }

  hudtest::Screen screen{1280.0f, 720.0f};
  hudtest::IdentityCamera camera;
  hudtest::DrawRecorder rec;
  Pilot pilot;
  SArmsHudTuning saved;
  COrv7HudBomb bomb;
};

// The list holds 36 markers. Offline the 37th bomb is turned away, so serial 1 stays first. In
// online versus it pushes out serial 1: serial 2 becomes first, removing 1 changes nothing, and
// removing 37 leaves 35.
TEST_F(HudArmsTest, ThirtySeventhBombHasNoMarkerOfflineAndTakesTheOldestOnlineVersus) {
  for (int32_t i = 1; i <= 37; ++i) bomb.OnWeaponAppeared(Bomb(i));
  EXPECT_EQ(bomb.m_bombs.ActiveCount(), 36);
  EXPECT_EQ(bomb.m_bombs[bomb.m_bombs.First()].bomb.nShotSerial, 1);
  bomb.OnWeaponRemoved(Bomb(37));  // never held: nothing released
  EXPECT_EQ(bomb.m_bombs.ActiveCount(), 36);

  COrv7PlayMode::Set(false, false, true);
  bomb.Reset();
  for (int32_t i = 1; i <= 37; ++i) bomb.OnWeaponAppeared(Bomb(i));
  EXPECT_EQ(bomb.m_bombs.ActiveCount(), 36);
  EXPECT_EQ(bomb.m_bombs[bomb.m_bombs.First()].bomb.nShotSerial, 2);
  bomb.OnWeaponRemoved(Bomb(1));
  EXPECT_EQ(bomb.m_bombs.ActiveCount(), 36);
  bomb.OnWeaponRemoved(Bomb(37));
  EXPECT_EQ(bomb.m_bombs.ActiveCount(), 35);
  // Type 27 is no bomb of the sight; the node keeps identities, not the weapon record.
  bomb.OnWeaponAppeared(Bomb(50, 27));
  EXPECT_EQ(bomb.m_bombs.ActiveCount(), 35);
}

TEST_F(HudArmsTest, InvertedHidesOnlyThePredictedMarker) {
  Predictor predictor;
  Flying flying(&pilot);
  bomb.m_nWeaponKind = 15;
  bomb.Update(0.016f);
  ASSERT_TRUE(bomb.m_bMarkerVisible);
  EXPECT_FLOAT_EQ(bomb.m_fMarkerRadius, 60.0f);
  bomb.OnWeaponAppeared(Bomb(1));
  rec.calls.clear();
  bomb.Draw();
  EXPECT_EQ(rec.Of(DrawCall::kGround).size(), 2u);  // predicted and released
  EXPECT_EQ(rec.Of(DrawCall::kLines).size(), 1u);   // the guide line

  // Rolled over: up axis pointing down.
  pilot.m_current.m_mtxRotation.row[1] = {0.0f, -1.0f, 0.0f, 0.0f};
  bomb.Update(0.016f);
  EXPECT_FALSE(bomb.m_bMarkerVisible);
  rec.calls.clear();
  bomb.Draw();
  // The marker left over belongs to the released bomb, which does not depend on how the aircraft
  // is rolled.
  const std::vector<DrawCall> g = rec.Of(DrawCall::kGround);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_FLOAT_EQ(g[0].world.x, 100.0f);
  EXPECT_TRUE(rec.Of(DrawCall::kLines).empty());
}

// The first marker lies 1000 before the target, at 5000 - 1000 = 4000, and each next one 3 * 225 =
// 675 further on, up to 6700. The drop of -300 in the direction does not shorten these steps, so
// only its horizontal part counts.
TEST_F(HudArmsTest, AreaMarkersStartBeforeTheTargetAndStepAlongTheLine) {
  EXPECT_FLOAT_EQ(COrv7HudBomb::AreaSize(), 225.0f);
  COrv7HudBomb::DrawAreaMarker({0.0f, -300.0f, 2000.0f, 0.0f}, {0.0f, 0.0f, 5000.0f, 1.0f}, 225.0f);
  const std::vector<DrawCall> g = rec.Of(DrawCall::kGround);
  ASSERT_EQ(g.size(), 5u);
  // Along the line (z) and to the side in units of 225 (q = (-225, 0, 0) for a line along +z).
  const float afAlong[5] = {4000.0f, 4675.0f, 5350.0f, 6025.0f, 6700.0f};
  const float afSide[5] = {0.0f, -0.7f, -0.3f, -0.8f, -0.8f};
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(g[i].world.z, afAlong[i], 1e-2f) << i;
    EXPECT_NEAR(g[i].world.x, afSide[i] * -225.0f, 1e-2f) << i;
    EXPECT_FLOAT_EQ(g[i].world.y, 0.0f);
    EXPECT_FLOAT_EQ(g[i].fValue, 225.0f);
    EXPECT_EQ(g[i].uColour, Param().m_uAlertColour);
  }
  // No direction: nothing.
  rec.calls.clear();
  // A zero vector has no direction to step along, so the call must end before it draws.
  COrv7HudBomb::DrawAreaMarker({0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5000.0f, 1.0f}, 225.0f);
  EXPECT_TRUE(rec.calls.empty());
}

// The lock is looked at when the weapon appears: without one no node is made. With one, the node
// keeps the direction from the player to the target, here 3000 - 0 = 3000 in z, with w 0 as for a
// difference of two points.
TEST_F(HudArmsTest, AreaWeaponMarksOnlyALockedTarget) {
  Pilot target;
  target.m_current.m_vPosition = {0.0f, 0.0f, 3000.0f, 1.0f};
  Flying flying(&pilot);
  flying.Add(&target);
  SArmsWeapon w = Bomb(1, 14);
  w.nKind = 1;
  bomb.OnWeaponAppeared(w);
  EXPECT_EQ(bomb.m_areas.ActiveCount(), 0);
  Lock(&target);
  bomb.OnWeaponAppeared(w);
  ASSERT_EQ(bomb.m_areas.ActiveCount(), 1);
  const COrv7HudBomb::AreaMarkerNode& n = bomb.m_areas[bomb.m_areas.First()];
  EXPECT_FLOAT_EQ(n.fSize, 225.0f);
  EXPECT_FLOAT_EQ(n.direction.z, 3000.0f);
  EXPECT_FLOAT_EQ(n.direction.w, 0.0f);
  bomb.m_nWeaponKind = 16;
  rec.calls.clear();
  bomb.Draw();
  EXPECT_EQ(rec.Of(DrawCall::kGround).size(), 5u);
  bomb.OnWeaponRemoved(w);
  EXPECT_EQ(bomb.m_areas.ActiveCount(), 0);
}

// The predictor would put a kind 17 marker at x 100, but the lock takes precedence and moves it to
// the target's 50. For kind 14 the predictor gives no point, so the marker stands or falls with
// the lock.
TEST_F(HudArmsTest, KindSeventeenLockMovesTheMarkerWithoutShowingIt) {
  Predictor predictor;
  Pilot target;
  target.m_current.m_vPosition = {50.0f, 0.0f, 3000.0f, 1.0f};
  Flying flying(&pilot);
  flying.Add(&target);
  Lock(&target);
  bomb.m_nWeaponKind = 17;
  bomb.Update(0.016f);
  EXPECT_FALSE(bomb.m_bMarkerVisible);
  EXPECT_TRUE(bomb.m_bMarkerAlert);
  EXPECT_FLOAT_EQ(bomb.m_vMarker.x, 50.0f);
  // Kind 14 shows it on the locked target, and hides it without a lock.
  bomb.m_nWeaponKind = 14;
  bomb.Update(0.016f);
  EXPECT_TRUE(bomb.m_bMarkerVisible);
  pilot.m_lockon.m_aCandidates[0].bLocked = 0;
  bomb.Update(0.016f);
  EXPECT_FALSE(bomb.m_bMarkerVisible);
}

class HudSaamTest : public HudArmsTest {
protected:
  void SetUp() override {
    HudArmsTest::SetUp();
    pilot.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    GetArmsHudTuning().fSaamAimDistance = 1000.0f;
    // Points into the shared camera set, so a test can change the field of view in use; TearDown
    // writes the old value back through the same pointer.
    fov = &set.m_afFieldOfView[set.m_nViewIndex];
    savedFov = *fov;
  }
  void TearDown() override {
    *fov = savedFov;
    HudArmsTest::TearDown();
  }
  std::vector<DrawCall> Circles() {
    rec.calls.clear();
    saam.Draw();
    return rec.Of(DrawCall::kCircle);
  }
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  float* fov = nullptr;
  float savedFov = 0.0f;
  COrv7Hud_SAAM saam;
};

// The radius is half the screen width times cone over field of view: equal angles give 640 on a
// 1280-wide screen. The ticks are 3 px long at that width.
TEST_F(HudSaamTest, ConeEqualToTheFieldOfViewGivesRadius640WithScaledTicks) {
  Flying flying(&pilot);
  GetArmsHudTuning().fSaamConeAircraft = *fov;
  const std::vector<DrawCall> c = Circles();
  ASSERT_EQ(c.size(), 1u);
  EXPECT_NEAR(c[0].fValue, 640.0f, 1e-3f);
  EXPECT_FLOAT_EQ(c[0].at.x, 640.0f);
  EXPECT_FLOAT_EQ(c[0].at.y, 360.0f);
  EXPECT_TRUE(c[0].bDashed);  // no target
  EXPECT_FALSE(c[0].bScaled);
  const std::vector<DrawCall> t = rec.Of(DrawCall::kLines);
  ASSERT_EQ(t.size(), 4u);
  for (const DrawCall& l : t) {
    EXPECT_NEAR(std::hypot(l.points[1].x - l.points[0].x, l.points[1].y - l.points[0].y), 3.0f, 1e-3f);
    EXPECT_EQ(l.nLayer, 2);
  }
  // Ticks scale with the screen: 6 pixels on a 2560-wide screen.
  hudtest::Screen wide{2560.0f, 1440.0f};
  // Called only to record a new frame for the wide screen; the circles it returns are not needed.
  Circles();
  const DrawCall l = rec.Of(DrawCall::kLines)[0];
  EXPECT_NEAR(std::fabs(l.points[1].y - l.points[0].y), 6.0f, 1e-3f);
}

// A solid circle needs the target inside the radius of 640 * 0.25 = 160 and attribute 0x1: x 150
// passes, x 500 does not, and attribute 0x2 stays dashed even at the centre. The alert colour
// needs the guided flag as well.
TEST_F(HudSaamTest, SolidOnlyWithTheTargetInsideAndAlertOnlyWhileGuided) {
  Pilot target;
  Flying flying(&pilot);
  flying.Add(&target);
  pilot.m_lockon.m_target.Set(&target);
  GetArmsHudTuning().fSaamConeAircraft = *fov * 0.25f;  // radius 160
  const struct {
    float x;
    uint32_t uAttr;
    bool bGuided;
    bool bDashed;
    bool bAlert;
  } cases[] = {{0.0f, 0x1, true, false, true},   {0.0f, 0x1, false, false, false},
               {500.0f, 0x1, true, true, false}, {0.0f, 0x2, true, true, false},
               {150.0f, 0x1, true, false, true}};
  for (const auto& k : cases) {
    target.m_current.m_vPosition = {k.x, 0.0f, 1000.0f, 1.0f};
    target.m_attribute.m_uFlags = k.uAttr;
    // Set again for each guided row because Draw uses the flag up. If it stayed set, the second
    // row, which is not guided, would turn to the alert colour.
    if (k.bGuided) Param().SetFlag(0x2000000);
    const std::vector<DrawCall> c = Circles();
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].bDashed, k.bDashed) << k.x << " " << k.uAttr;
    EXPECT_EQ(c[0].uColour, k.bAlert ? Param().m_uAlertColour : Param().m_uNormalColour) << k.x;
    EXPECT_EQ(Param().TestFlag(0x2000000), 0);
  }
}

// A field of view of 0 or less gives no usable radius, so neither circle nor ticks may be drawn.
// In the last part the circle is hidden in the first 0.3 s of the blink (clock 0.1) and shown in
// the next (clock 0.4).
TEST_F(HudSaamTest, NoCircleWithoutAFieldOfViewOrWhileTheDfmCircleShows) {
  Flying flying(&pilot);
  for (float f : {0.0f, -0.5f}) {
    *fov = f;
    EXPECT_TRUE(Circles().empty()) << f;
    EXPECT_TRUE(rec.calls.empty());
  }
  *fov = savedFov;
  EXPECT_EQ(Circles().size(), 1u);
  pilot.dfm.m_uHudState = 0x02;
  EXPECT_TRUE(Circles().empty());
  pilot.dfm.m_uHudState = 0;
  // In the special mode, outside the tube: blinks at 0.3 s.
  pilot.dfm.m_uFlags = 0x40;
  Param().SetFlag(0x1000);
  Param().m_fClock = 0.1f;
  EXPECT_TRUE(Circles().empty());
  Param().m_fClock = 0.4f;
  EXPECT_EQ(Circles().size(), 1u);
}

}  // namespace
