/*
 * Drives one player helicopter directly and checks its controls, contacts, separation, aim,
 * effects and instruments. A fixture places it level at height 200, connects an input map and
 * installs an event sink and a weapon manager as globals; derived fixtures add prepared hits or
 * neighbouring objects. Control tests write axes and buttons into the map, then call UpdateLogic
 * alone or Step, which also moves the helicopter and commits the pose. Other tests fill in fields
 * and call a single method. Pointers to local objects are cleared before those objects die,
 * because the helicopter, the managers and the globals do not own them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "../../engine/model/NodeDataFixtures.h"
#include "core/math/ScreenSize.h"
#include "engine/frontend/VController.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "fakes/EquipmentSlotFake.h"
#include "fakes/ObjEffectBridgeFake.h"
#include "game/arms/ObjLockon.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraDirector.h"
#include "game/camera/CameraManager.h"
#include "game/arms/ObjTargetSampler.h"
#include "game/object/ObjDetectedBy.h"
#include "game/mission/MissionData.h"
#include "game/mission/MissionEventSink.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjPlayerEffect.h"
#include "game/object/ObjPlayerHeli.h"

namespace {

using namespace ORV;
using zylib::Vector4;

constexpr float kPlayerHeliControlsDt = 1.0f / 60.0f;
constexpr float kPlayerHeliControlsPi = 3.14159265f;

// Flight-map actions behind the helicopter controls.
enum : uint32_t { kActStickY = 0, kActStickX = 1, kActGun = 6, kActRightY = 12, kActRightX = 13, kActEvade = 23 };

// The common tuning record. Fields not set here are zero, so a test that needs another one, such
// as fViewEaseRate, sets it itself.
SOrv7HeliData Data() {
  SOrv7HeliData d = {};
  d.fGunPitchUpper = 0.35f;
  d.fGunPitchLower = -0.6f;
  d.fGunPitchAccel = 2.0f;
  d.fGunPitchTopSpeed = 1.0f;
  d.fGunReturnRate = 1.0f;
  d.fGunYawLimit = 1.0f;
  // Seconds until arrival: a weapon is considered between 0.5 and 4 s away.
  d.fIncomingLongest = 4.0f;
  d.fIncomingShortest = 0.5f;
  d.fEvasionChainTime = 6.0f;
  // Indexed by the evasion chain count, so the first evasion is followed by a cooldown of 1 s.
  const float cooldown[5] = {1.0f, 1.5f, 2.0f, 2.5f, 3.0f};
  for (int i = 0; i < 5; ++i) d.afEvasionCooldown[i] = cooldown[i];
  d.fBodyRadius = 4.5f;
  d.fMinGroundClearance = 3.0f;
  d.fProbeLength = 6.0f;
  d.fProbeRadius = 1.0f;
  d.flight.forwardAccel = 15.0f;
  d.flight.backwardAccel = 10.0f;
  d.flight.sideAccel = 15.0f;  // as forward, so the cyclic's direction is the travel's
  d.flight.forwardDrag = 0.006f;
  d.flight.sideDrag = 0.006f;
  d.flight.yawAccel = 2.0f;
  d.flight.yawDrag = 1.0f;
  return d;
}

// Lets a test choose the camera number without a camera. Numbers 65, 66 and 67 change how the gun
// and the nose behave; the default 0 is none of them.
class TestHeli : public COrv7ObjPlayerHeli {
public:
  int32_t GetHeliCameraNumber() const override { return nCamera; }
  int32_t nCamera = 0;
};

class Events : public COrv7MissionEventSink {
public:
  void OnHeliEvasion(COrv7ObjBase* pHeli, COrv7Arms* pWeapon, int32_t nSide) override {
    ++nEvasions;
    pLastHeli = pHeli;
    pLastWeapon = pWeapon;
    nLastSide = nSide;
  }
  int nEvasions = 0;
  COrv7ObjBase* pLastHeli = nullptr;
  COrv7Arms* pLastWeapon = nullptr;
  // Starts at -1 so that a missing event cannot be mistaken for a reported side.
  int32_t nLastSide = -1;
};

// The least a weapon needs for the incoming search: a shooter, a position and a velocity. It does
// not finish or react to a hit, and as nothing moves it, its arrival time stays the same through a
// test.
class Weapon : public COrv7Arms {
public:
  Weapon(COrv7ObjBase* pOwner, int32_t nSerial, const Vector4& p, const Vector4& v) {
    m_pOwner = m_pShooter = pOwner;
    m_nShotSerial = nSerial;
    m_current.m_vPosition = p;
    m_vVelocity = v;
  }
  bool IsFinished() const override { return false; }
  void OnHit(COrv7ObjBase*, const Vector4&, int32_t, float, int32_t) override {}
};

struct Fixture {
  Fixture() {
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
    heli.m_next.Assign(heli.m_current);
    // The record goes in before Reset, so that Reset already works with these values.
    heli.ApplyHeliData(Data());
    heli.Reset();
    // Written again because Reset may touch the pose. The flight pose is a separate copy and has
    // to be brought to the same place, or the first step would start from two different positions.
    heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
    heli.m_next.Assign(heli.m_current);
    heli.m_nextFlightPose.Assign(heli.m_next);
    map.m_uCurrent = map.m_uPressed = 0;
    for (float& f : map.m_afAxis) f = 0.0f;
    heli.SetInputMap(&map);
    COrv7MissionEventSink::SetInstance(&events);
    COrv7ArmsManager::SetInstance(&arms);
  }
  ~Fixture() {
    // The weapons are the test's own: the manager must not release them.
    for (auto& w : weapons) {
      arms.m_pending.Remove(w.get());
      arms.m_tracked.Remove(w.get());
    }
    COrv7MissionEventSink::SetInstance(nullptr);
    COrv7ArmsManager::SetInstance(nullptr);
  }
  void Axis(uint32_t a, float v) { map.m_afAxis[a] = v; }
  // Sets the held and the pressed bit together. Step clears the pressed bit afterwards, but a
  // direct UpdateLogic does not, so tests that use it alone clear m_uPressed themselves when a
  // button is merely held.
  void Press(uint32_t a) {
    map.m_uCurrent |= 1u << a;
    map.m_uPressed |= 1u << a;
  }
  void Release() { map.m_uCurrent = map.m_uPressed = 0; }
  // The helicopter's own logic and movement, then the pose committed as the object step does.
  void Step() {
    heli.UpdateLogic(kPlayerHeliControlsDt, 0);
    heli.UpdateMovement(kPlayerHeliControlsDt);
    heli.m_current.Assign(heli.m_next);
    map.m_uPressed = 0;
  }
  // The fixture owns the weapon, and both manager lists receive its plain pointer. Growing the
  // vector moves the unique_ptrs but not the weapons, so earlier pointers stay valid. Serials
  // start at 1.
  Weapon* AddWeapon(const Vector4& p, const Vector4& v) {
    weapons.emplace_back(new Weapon(&shooter, static_cast<int32_t>(weapons.size()) + 1, p, v));
    arms.AddPending(weapons.back().get());
    arms.AddTracked(weapons.back().get());
    return weapons.back().get();
  }

  // Declared before the helicopter, which keeps its address, and so destroyed after it.
  zylib::CZyUserInput map;
  TestHeli heli;
  Events events;
  COrv7ArmsManager arms;
  COrv7ObjBase shooter;
  // Declared last and therefore destroyed first, before the manager; the destructor body has taken
  // the weapons off its lists by then.
  std::vector<std::unique_ptr<Weapon>> weapons;
};

TEST(PlayerHeliControlsTest, ForwardCyclicWithTheGunTurnedASideMovesTowardTheGunsView) {
  // The second offset is 0.942 rad, or 54 degrees, inside the limit of 2 set below.
  for (float fOffset : {0.0f, 0.5f * kPlayerHeliControlsPi * 0.6f}) {
    Fixture f;
    f.heli.m_data.fGunYawLimit = 2.0f;
    f.heli.m_fViewYawOffset = fOffset;
    f.Axis(kActStickY, -1.0f);  // forward
    // Three seconds, long enough for the travel to build up and settle in direction.
    for (int i = 0; i < 180; ++i) f.Step();
    f.heli.UpdateGunDirections();
    Vector4 v = f.heli.m_engine.m_velocity;
    v.y = 0.0f;
    // Normalizing a speed near 0 would give a meaningless direction, so the helicopter must really
    // be moving.
    ASSERT_GT(v.Length3(), 1.0f) << fOffset;
    v.Normalize3();
    // For the 54 degree offset the direction is x 0.809 and z 0.588: the cyclic works relative to
    // the gun's view, not to the nose.
    EXPECT_NEAR(v.x, std::sin(fOffset), 0.05f) << fOffset;
    EXPECT_NEAR(v.z, std::cos(fOffset), 0.05f) << fOffset;
  }
}

TEST(PlayerHeliControlsTest, InTheGunCameraTheRightStickYawsTheGunUpToItsLimitThenTheHelicopter) {
  Fixture f;
  f.heli.nCamera = 66;
  f.Axis(kActRightX, 1.0f);
  f.Step();
  EXPECT_LT(f.heli.m_fViewYawOffset, 0.0f);
  // Recorded input 2 is the yaw of the body. It stays 0 as long as the gun still has room to turn.
  EXPECT_EQ(f.heli.m_afRecordedInputs[2], 0.0f);
  for (int i = 0; i < 120; ++i) f.Step();
  // The gun stops just short of the limit: after two seconds the offset is between -1 and -0.98.
  EXPECT_GT(f.heli.m_fViewYawOffset, -f.heli.m_data.fGunYawLimit);
  EXPECT_LT(f.heli.m_fViewYawOffset, -f.heli.m_data.fGunYawLimit + 0.02f);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_FLOAT_EQ(f.heli.m_afRecordedInputs[2], -1.0f);  // beyond the limit the stick yaws the body

  Fixture g;
  // Camera 65 does not yaw the gun, so the same stick goes straight to the body and the offset
  // remains 0.
  g.heli.nCamera = 65;
  g.Axis(kActRightX, 1.0f);
  g.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  g.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(g.heli.m_fViewYawOffset, 0.0f);
  EXPECT_FLOAT_EQ(g.heli.m_afRecordedInputs[2], -1.0f);
}

TEST(PlayerHeliControlsTest, TheRightStickPitchesTheGunWithinItsLimitsAndTheResetReturnsIt) {
  Fixture f;
  f.Axis(kActRightY, 1.0f);
  // Two seconds of full stick are ample for 0.35 rad, so the value checked is the clamp itself.
  for (int i = 0; i < 120; ++i) f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_FLOAT_EQ(f.heli.m_fGunPitch, f.heli.m_data.fGunPitchUpper);
  // The stick is centred first so that only the return moves the gun.
  f.Axis(kActRightY, 0.0f);
  f.map.m_uCurrent = 0x40000u;
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_TRUE(f.heli.m_bGunReturn);
  // One frame of the button is enough: m_bGunReturn keeps the return going after release and drops
  // when the rest pitch is reached.
  f.map.m_uCurrent = 0;
  for (int i = 0; i < 60; ++i) f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_FLOAT_EQ(f.heli.m_fGunPitch, COrv7ObjPlayerHeli::kGunRestPitch);
  EXPECT_FALSE(f.heli.m_bGunReturn);
}

TEST(PlayerHeliControlsTest, TheViewEaseTurnsTheHelicopterToWhereTheGunLooks) {
  Fixture f;
  f.heli.m_data.fViewEaseRate = 1.0f;
  f.heli.m_fViewYawOffset = 0.5f;
  float fTurned = 0.0f;
  for (int i = 0; i < 40; ++i) {
    // EaseViewYaw adds its turn to the heading change, so clearing it first leaves this step's
    // share alone.
    f.heli.m_fHeadingChange = 0.0f;
    f.heli.EaseViewYaw(kPlayerHeliControlsDt);
    fTurned += f.heli.m_fHeadingChange;
    // What the offset loses the heading must gain, or the gun would swing away from its target
    // while the body turns under it.
    EXPECT_NEAR(f.heli.m_fViewYawOffset + fTurned, 0.5f, 1e-5f) << i;  // moved, never lost
  }
  EXPECT_NEAR(f.heli.m_fViewYawOffset, 0.0f, 1e-6f);
}

TEST(PlayerHeliControlsTest, TheClosestIncomingWeaponInsideTheWindowIsTracked) {
  struct Case {
    std::vector<std::pair<Vector4, Vector4>> weapons;  // position, velocity
    int nExpected;                                     // index, -1 none
    bool bWindow;
  };
  const Vector4 own = {0.0f, 200.0f, 0.0f, 1.0f};
  // The weapons lie on the z axis at speed 100, so the distance divided by 100 is the time in
  // seconds. In the last case 0.2 s is below the shortest time of 0.5 and 5 s is above the longest
  // of 4, so nothing is tracked.
  const Case cases[] = {
      // Receding, 1 s and 3 s away: the 1 s one, window open.
      {{{{0, 200, 100, 1}, {0, 0, 100, 0}}, {{0, 200, 100, 1}, {0, 0, -100, 0}}, {{0, 200, 300, 1}, {0, 0, -100, 0}}},
       1,
       true},
      // 0.7 s away: tracked, but too close to open the window.
      {{{{0, 200, 70, 1}, {0, 0, -100, 0}}}, 0, false},
      // Outside the window on both sides.
      {{{{0, 200, 20, 1}, {0, 0, -100, 0}}, {{0, 200, 500, 1}, {0, 0, -100, 0}}}, -1, false},
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    // A new fixture for each case keeps weapons of the last case out of the search.
    Fixture f;
    f.heli.m_current.m_vPosition = own;
    std::vector<Weapon*> w;
    for (const auto& pv : cases[c].weapons) w.push_back(f.AddWeapon(pv.first, pv.second));
    f.heli.FindIncomingWeapon();
    EXPECT_EQ(f.heli.m_trackedWeapon.Get(), cases[c].nExpected < 0 ? nullptr : w[static_cast<size_t>(cases[c].nExpected)])
        << c;
    EXPECT_EQ(f.heli.m_bEvasionWindow, cases[c].bWindow) << c;
  }
}

TEST(PlayerHeliControlsTest, TheEvasionButtonEvadesTheTrackedWeaponWhileTheWindowIsOpen) {
  Fixture f;
  // 200 away at speed 100 arrives in 2 s, well inside the window.
  Weapon* w = f.AddWeapon({0.0f, 200.0f, 200.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
  f.shooter.m_current.m_vPosition = {0.0f, 250.0f, 900.0f, 1.0f};
  // The search runs within UpdateLogic, but without the button an open window alone must not start
  // an evasion.
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_TRUE(f.heli.m_bEvasionWindow);
  EXPECT_EQ(f.events.nEvasions, 0);
  f.Axis(kActStickX, -0.5f);
  f.Press(kActEvade);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(f.events.nEvasions, 1);
  EXPECT_EQ(f.events.pLastWeapon, w);
  // A stick to the left reports side 1.
  EXPECT_EQ(f.events.nLastSide, 1);
  EXPECT_EQ(f.heli.m_maneuver.m_nKind, 31);
  EXPECT_EQ(f.heli.m_pEvasionShooter, &f.shooter);
  // The evasion refers to the shooter's place at z 900, not to the weapon's at 200.
  EXPECT_FLOAT_EQ(f.heli.m_evasionTarget.z, 900.0f);
  EXPECT_EQ(f.heli.m_fSinceEvasion, kPlayerHeliControlsDt);  // counted on in the same step
  // The cooldown of chain count 0 holds the next press back.
  f.Press(kActEvade);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(f.events.nEvasions, 1);
  // The weapon is still 2 s away, so it is the cooldown alone that closes the window.
  EXPECT_FALSE(f.heli.m_bEvasionWindow);
}

TEST(PlayerHeliControlsTest, NoInputWhileTheControlsAreOffOrHeld) {
  // Two separate ways to take the controls away: the enable counter at 0, and the hold bit in the
  // state.
  for (int n = 0; n < 2; ++n) {
    Fixture f;
    if (n == 0) f.heli.m_nControlsEnabled = 0;
    if (n == 1) f.heli.m_uState |= COrv7ObjPlayer::kControlHold;
    f.Axis(kActStickY, -1.0f);
    f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
    EXPECT_EQ(f.heli.m_afRecordedInputs[0], 0.0f) << n;
    // No input entry may be written either, not even one with a zero stick.
    EXPECT_EQ(f.heli.m_input.m_nWrite, 0) << n;
  }
}

// ---- contacts ----

struct ContactFixture : Fixture {
  // The helicopter flies forward along +z at 10. Direction and speed are set apart from the pose,
  // since the contact code works from the engine's motion.
  ContactFixture() {
    body.Reset();
    probe.Reset();
    heli.m_engine.m_direction = {0.0f, 0.0f, 1.0f, 0.0f};
    heli.m_engine.m_speed = 10.0f;
  }
  // Hands the helicopter a finished hit instead of running an intersection. Without this call the
  // body pointer stays null, which means no hit.
  void Body(const Vector4& p, const Vector4& n, uint32_t uCategory = 1) {
    body.m_vHitPosition = p;
    body.m_vHitNormal = n;
    body.m_uCategory = uCategory;
    heli.m_collision.m_pBody = &body;
  }
  void Probe(const Vector4& p, const Vector4& n) {
    probe.m_vHitPosition = p;
    probe.m_vHitNormal = n;
    probe.m_uCategory = 1;
    heli.m_collision.m_pProbe = &probe;
  }
  COrv7IntersectRequest body, probe;
};

TEST(PlayerHeliContactsTest, AGentleSlopeUnderTheBodyLiftsItToTheClearance) {
  ContactFixture f;
  const float s = std::sin(0.35f), c = std::cos(0.35f);  // 20 degrees
  f.heli.m_next.m_vPosition = {0.0f, 200.5f, 0.0f, 1.0f};
  // The hit lies 1 to the side of the centre, so the body sphere would need sqrt(19.25) = 4.39 of
  // height there. The clearance of 3 is smaller and wins.
  f.Body({0.0f, 200.0f, 1.0f, 1.0f}, {0.0f, c, -s, 0.0f});
  f.heli.ResolveContacts(kPlayerHeliControlsDt);
  EXPECT_FLOAT_EQ(f.heli.m_next.m_vPosition.y, 200.0f + 3.0f);  // min(sqrt(4.5^2 - 1), 3)
  // A 20 degree slope counts as ground, so there is no stun.
  EXPECT_EQ(f.heli.m_fStun, 0.0f);
}

TEST(PlayerHeliContactsTest, AWallBouncesTheHelicopterBackAndStunsIt) {
  ContactFixture f;
  f.heli.m_next.m_vPosition = {0.0f, 200.0f, 0.2f, 1.0f};
  // The wall is 4 ahead, within the body radius of 4.5, and faces the helicopter.
  f.Body({0.0f, 200.0f, 4.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 0.0f});
  f.heli.ResolveContacts(kPlayerHeliControlsDt);
  EXPECT_FLOAT_EQ(f.heli.m_next.m_vPosition.z, 0.0f);  // depth 0: stays where it was
  EXPECT_FLOAT_EQ(f.heli.m_fStun, COrv7ObjPlayerHeli::kStunTime);
  // The engine came in at +10 along z, so a negative speed shows a real bounce and not just a
  // stop.
  EXPECT_LT(f.heli.m_engine.m_velocity.z, 0.0f);
}

TEST(PlayerHeliContactsTest, ASettlingStepForcesTheLandingAndTheHelicopterRisesOutOfIt) {
  ContactFixture f;
  f.heli.m_engine.m_speed = 0.0f;
  // The contact bit of the step before is what makes this a settling step, and it must still be
  // set afterwards.
  f.heli.m_uContacts = 0x4u;
  f.heli.m_next.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  f.Body({0.0f, 199.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
  f.Probe({0.0f, 199.5f, -5.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
  f.heli.ResolveContacts(kPlayerHeliControlsDt);
  // The ground at 199 plus the clearance of 3 would mean a jump to 202. While landing, the
  // helicopter climbs at 2 per second instead, 0.033 in this step.
  EXPECT_FLOAT_EQ(f.heli.m_next.m_vPosition.y, 200.0f + 2.0f * kPlayerHeliControlsDt);
  EXPECT_EQ(f.heli.m_uContacts & 0x4u, 0x4u);
}

TEST(PlayerHeliContactsTest, NoHitLeavesTheMoveAlone) {
  ContactFixture f;
  f.heli.m_next.m_vPosition = {1.0f, 201.0f, 2.0f, 1.0f};
  f.heli.ResolveContacts(kPlayerHeliControlsDt);
  EXPECT_FLOAT_EQ(f.heli.m_next.m_vPosition.z, 2.0f);
  EXPECT_EQ(f.heli.m_fStun, 0.0f);
}

TEST(PlayerHeliContactsTest, TheAimHitSetsTheViewAnglesAndTheAimDirection) {
  ContactFixture f;
  COrv7IntersectRequest aim;
  aim.Reset();
  aim.m_uCategory = 1;
  // From the view position this is 100 along each axis: the yaw is 45 degrees and the pitch atan(1
  // / 1.414), about 0.615 rad.
  aim.m_vHitPosition = {100.0f, 300.0f, 100.0f, 1.0f};
  f.heli.m_collision.m_pAim = &aim;
  f.heli.m_viewPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  f.heli.UpdateAimDirection();
  const float fPitch = std::atan2(100.0f, std::sqrt(2.0f) * 100.0f);
  EXPECT_NEAR(f.heli.m_fViewPitch, fPitch, 1e-5f);
  EXPECT_NEAR(f.heli.m_fViewYaw, 0.25f * kPlayerHeliControlsPi, 1e-5f);
  EXPECT_NEAR(f.heli.m_aimDirection.y, std::sin(fPitch), 1e-5f);
  // Without a hit the aim follows the gun.
  f.heli.m_collision.m_pAim = nullptr;
  f.heli.UpdateAimDirection();
  // NaN marks the missing aim point, so a reader has to test for it before using the position.
  EXPECT_TRUE(std::isnan(f.heli.m_aimPoint.x));
  EXPECT_FLOAT_EQ(f.heli.m_fViewPitch, f.heli.m_fGunPitch);
}

TEST(PlayerHeliContactsTest, TheCrashSpinTurnsAndSinksToFiveAboveTheGround) {
  Fixture f;
  // The spin rate is raised to at least 0.3 in the direction it already has: 0.2 becomes 0.3, and
  // -0.01 further down becomes -0.3.
  f.heli.m_engine.m_yawRate = 0.2f;
  f.heli.m_next.m_vPosition = {0.0f, 5.1f, 0.0f, 1.0f};
  f.heli.PostMoveCheck(0.1f);
  EXPECT_FLOAT_EQ(f.heli.m_engine.m_yawRate, 0.3f);
  zylib::EulerAngles a;
  zylib::MatrixToEulerAngles(&a, f.heli.m_next.m_mtxRotation);
  // The call turns the body by the full rate of 0.3, not by the rate times the 0.1 s step.
  EXPECT_NEAR(a.yaw, 0.3f, 1e-5f);
  // Starting at 5.1, the sink is stopped at 5 above the cached ground height.
  EXPECT_FLOAT_EQ(f.heli.m_next.m_vPosition.y, f.heli.GetHeliCachedGroundHeight() + 5.0f);
  f.heli.m_engine.m_yawRate = -0.01f;
  f.heli.PostMoveCheck(0.1f);
  EXPECT_FLOAT_EQ(f.heli.m_engine.m_yawRate, -0.3f);
}

TEST(PlayerHeliContactsTest, TheVerticalSpeedGaugeKeepsItsValueWhenNoTimePasses) {
  Fixture f;
  f.heli.m_fLastAltitude = 200.0f;
  f.heli.m_next.m_vPosition.y = 201.0f;
  f.heli.UpdateInstruments(kPlayerHeliControlsDt);
  const float fRate = f.heli.m_partAnimation.m_gauges.fClimbRate;
  // The gauge counts per minute: 1 up in 1/60 s is 60 per second, or 3600.
  EXPECT_NEAR(fRate, 3600.0f, 0.5f);
  f.heli.m_next.m_vPosition.y = 205.0f;
  // The rate is a height change divided by the time step, so a step of 0 has to leave the gauge
  // alone.
  f.heli.UpdateInstruments(0.0f);
  EXPECT_EQ(f.heli.m_partAnimation.m_gauges.fClimbRate, fRate);
  EXPECT_TRUE(std::isfinite(f.heli.m_partAnimation.m_gauges.fClimbRate));
}

TEST(PlayerHeliContactsTest, TheNoseFollowsTheGunInTheGunCamerasAndSettlesElsewhere) {
  Fixture f;
  f.heli.m_fGunPitch = -0.3f;
  f.heli.UpdateNosePitch(66);
  // The target is the gun's downward angle less a dead zone of 5 degrees, 0.3 - 0.087 = 0.213, and
  // each call covers a tenth of the way: 0.021 after the first.
  EXPECT_NEAR(f.heli.m_engine.m_pitchOffset, 0.1f * (0.3f - 5.0f * 0.017453292f), 1e-6f);
  // After 200 calls the remainder is 0.9 to the power of 200, practically nothing.
  for (int i = 0; i < 200; ++i) f.heli.UpdateNosePitch(0);  // the last gun camera is kept
  EXPECT_NEAR(f.heli.m_engine.m_pitchOffset, 0.3f - 5.0f * 0.017453292f, 1e-4f);
  // Camera 65 replaces the remembered gun camera, and the target goes to 0.
  for (int i = 0; i < 200; ++i) f.heli.UpdateNosePitch(65);
  EXPECT_NEAR(f.heli.m_engine.m_pitchOffset, 0.0f, 1e-6f);
  f.heli.m_fGunPitch = -0.05f;  // inside the dead zone
  // 0.05 rad is less than the 5 degrees of the dead zone, so camera 67 must not tilt the nose.
  f.heli.UpdateNosePitch(67);
  EXPECT_NEAR(f.heli.m_engine.m_pitchOffset, 0.0f, 1e-6f);
}

// ---- separation ----

struct SeparationFixture : Fixture {
  SeparationFixture() {
    SetCurrentObjManager(manager.get());
    COrv7PlayMode::Set(true, true, false);
  }
  // The global pointer is cleared before the members are destroyed, so it does not outlive the
  // manager.
  ~SeparationFixture() {
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Set(true, true, false);
  }
  // Object ids start at 1, as the size is read after the object is added. Category and state are
  // kept aside in kinds, at the same index as the object, until Commit.
  void Place(const Vector4& p, int32_t nCategory, uint32_t uState) {
    auto* o = new COrv7ObjBase();
    o->m_current.m_mtxRotation.SetIdentity();
    o->m_current.m_vPosition = p;
    owned.emplace_back(o);
    kinds.push_back({nCategory, uState});
    manager->RegisterObj(o, static_cast<int32_t>(owned.size()));
  }
  // Sets the objects up (which sorts them into the grid), then gives them their kinds.
  void Commit() {
    manager->SetupAll();
    for (size_t i = 0; i < owned.size(); ++i) {
      owned[i]->m_nCategory = kinds[i].first;
      // The state bits are added to those SetupAll has set, not put in their place.
      owned[i]->m_uState |= kinds[i].second;
    }
  }
  std::vector<std::pair<int32_t, uint32_t>> kinds;
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  std::vector<std::unique_ptr<COrv7ObjBase>> owned;
};

TEST(PlayerHeliSeparationTest, AnOverlappingHelicopterPushesOnlyAfterTheFirstSecond) {
  SeparationFixture f;
  // 6 ahead: radii 10 + 10 along the forward axes overlap.
  f.Place({0.0f, 200.0f, 6.0f, 1.0f}, kObjCategoryHeli, COrv7ObjBase::kActivated);
  f.Commit();
  // The frame timer is still 0 and separation is not allowed yet, so even a clear overlap must not
  // push.
  f.heli.SeparateFromHelis(kPlayerHeliControlsDt);
  EXPECT_FALSE(f.heli.m_bSeparationActive);
  EXPECT_FLOAT_EQ(f.heli.m_next.m_vPosition.z, 0.0f);
  f.heli.m_fFrameTimer = 1.5f;
  f.heli.m_bSeparationAllowed = true;
  f.heli.SeparateFromHelis(kPlayerHeliControlsDt);
  EXPECT_TRUE(f.heli.m_bSeparationActive);
  // The overlap is 20 - 6 = 14, but one step moves at most 100 per second, here 1.667. The
  // helicopter backs off to z -1.667.
  EXPECT_NEAR(f.heli.m_next.m_vPosition.z, 6.0f - (6.0f + 100.0f * kPlayerHeliControlsDt), 1e-4f);
}

TEST(PlayerHeliSeparationTest, HiddenOrOtherObjectsAndFarHelicoptersDoNotPush) {
  SeparationFixture f;
  // Separation is fully enabled, so the lack of a push must come from the objects themselves. Each
  // of the three fails a different condition.
  f.heli.m_fFrameTimer = 1.5f;
  f.heli.m_bSeparationAllowed = true;
  f.Place({0.0f, 200.0f, 6.0f, 1.0f}, kObjCategoryHeli, 0);                                // not visible
  f.Place({0.0f, 200.0f, -6.0f, 1.0f}, kObjCategoryAircraft, COrv7ObjBase::kActivated);    // not a helicopter
  f.Place({8.5f, 200.0f, 0.0f, 1.0f}, kObjCategoryHeli, COrv7ObjBase::kActivated);         // 4 + 4 across: clear
  f.Commit();
  f.heli.SeparateFromHelis(kPlayerHeliControlsDt);
  EXPECT_FALSE(f.heli.m_bSeparationActive);
  EXPECT_EQ(f.heli.m_next.m_vPosition.x, 0.0f);
  EXPECT_EQ(f.heli.m_next.m_vPosition.z, 0.0f);
}

}  // namespace

namespace {

TEST(PlayerHeliControlsTest, LockedInputFiresNothingAndStartsNoEvasion) {
  Fixture f;
  COrv7ObjEquipment_Bullet gun(21, &f.heli);
  f.heli.m_weapons.m_pGun = &gun;
  f.AddWeapon({0.0f, 200.0f, 200.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
  // The gun and evasion buttons are both down and a weapon is 2 s away, so the lock is all that
  // holds the shot and the evasion back.
  f.heli.LockInput(false, false, false);
  EXPECT_TRUE(f.heli.IsAutoControlActive());
  f.Press(kActGun);
  f.Press(kActEvade);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(gun.m_bFireHeld, 0);
  EXPECT_EQ(f.events.nEvasions, 0);
  f.heli.UnlockInput(false, false, false);
  EXPECT_FALSE(f.heli.IsAutoControlActive());
  f.Press(kActGun);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(gun.m_bFireHeld, 1);
  EXPECT_TRUE(f.heli.IsGunFiring());
  // A held trigger on an overheated gun does not count as firing.
  gun.m_bOverheated = 1;
  EXPECT_FALSE(f.heli.IsGunFiring());
  // The gun was declared after the fixture and dies first, so the helicopter must let go of it
  // here.
  f.heli.m_weapons.m_pGun = nullptr;
}

TEST(PlayerHeliControlsTest, TheStatsRecordHoldsHitPointsAndRateThenFourZeroWords) {
  Fixture f;
  f.heli.m_life.m_fMaxHp = 180.7f;
  uint8_t record[24];
  // The fill pattern makes bytes that the call leaves alone visible.
  std::memset(record, 0xAB, sizeof(record));
  f.heli.FillStatsRecord(record);
  // The hit points are cut, not rounded: 180.7 gives 180.
  EXPECT_EQ(record[0], 180);
  EXPECT_EQ(record[1], static_cast<uint8_t>(static_cast<int32_t>(f.heli.GetAttributeRate())));
  EXPECT_EQ(record[2], 0xAB);  // reserved, left to the caller
  for (int i = 4; i < 20; ++i) EXPECT_EQ(record[i], 0) << i;
  for (int i = 20; i < 24; ++i) EXPECT_EQ(record[i], 0xAB) << i;  // the fifth word is not written
  // A null record has to be accepted without a write.
  f.heli.FillStatsRecord(nullptr);
}

TEST(PlayerHeliControlsTest, TheReticleFollowsTheSnapAimOrTheAimPointAndStaysOnTheScreen) {
  Fixture f;
  const float fW = zylib::GetScreenWidth(), fH = zylib::GetScreenHeight();
  f.heli.m_snapAimDirection = {0.3f, 0.2f, 0.9f, 0.0f};
  f.heli.m_aimPoint = {0.5f, 0.5f, 0.0f, 1.0f};
  // Sight option off: the snap aim direction through the (identity) view-projection.
  zylib::Vector2 at = f.heli.GetReticleScreenPos();
  // With an identity projection the direction is already in the range -1 to 1: x 0.3 becomes 1.3
  // half widths. The screen's y runs down, so 0.2 becomes 0.8 half heights.
  EXPECT_FLOAT_EQ(at.x, 1.3f * fW * 0.5f);
  EXPECT_FLOAT_EQ(at.y, 0.8f * fH * 0.5f);
  f.heli.m_bSightOption = 1;
  at = f.heli.GetReticleScreenPos();
  EXPECT_FLOAT_EQ(at.x, 0.75f * fW);
  EXPECT_FLOAT_EQ(at.y, 0.25f * fH);
  f.heli.m_aimPoint = {3.0f, 0.0f, 0.0f, 1.0f};  // off the right edge
  at = f.heli.GetReticleScreenPos();
  // x 3 would be two screen widths, so it is held at the right edge while y keeps its value.
  EXPECT_FLOAT_EQ(at.x, fW);
  EXPECT_FLOAT_EQ(at.y, 0.5f * fH);
}

}  // namespace

namespace {

TEST(PlayerHeliContactsTest, TheTurretTrackFollowsTheGunPitch) {
  constexpr float kDeg = 0.017453292f;
  // The value is 0.5 at level, falls by 0.5 for each 7 degrees up and rises by 0.25 for each 5
  // degrees down, held between -1 and 1. At 14 degrees up that is 0.5 - 1 = -0.5; at 30 the lower
  // end holds.
  const struct {
    float fPitch, fValue;
  } rows[] = {{0.0f, 0.5f}, {7.0f * kDeg, 0.0f}, {14.0f * kDeg, -0.5f}, {30.0f * kDeg, -1.0f},
              {-5.0f * kDeg, 0.75f}, {-10.0f * kDeg, 1.0f}, {-40.0f * kDeg, 1.0f}};
  for (const auto& r : rows) EXPECT_NEAR(COrv7ObjPlayerHeli::TurretTrackValue(r.fPitch), r.fValue, 1e-5f) << r.fPitch;
}

}  // namespace

namespace {

TEST(PlayerHeliControlsTest, TheGunEffectRunsOnlyInTheFrameOfAnUnlockedGunPress) {
  Fixture f;
  f.heli.m_effect.CreatePlayerEffect(&f.heli);
  COrv7Obj_PlayerEffect& effect = *f.heli.m_effect.m_pPlayerEffect;
  f.Press(kActGun);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(effect.m_bGunEffect, 1);
  // UpdateLogic does not clear the pressed bit, so it is done here to make the button held and not
  // new.
  f.map.m_uPressed = 0;  // still held
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(effect.m_bGunEffect, 0);
  f.heli.LockInput(false, false, false);
  f.Press(kActGun);
  f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
  EXPECT_EQ(effect.m_bGunEffect, 0);
  // The player-effect step runs every frame.
  EXPECT_EQ(effect.m_nUpdates, 3);
}

TEST(PlayerHeliControlsTest, AnEvasionPlaysTheOneShotOfItsSide) {
  for (const float fStick : {-0.5f, 0.5f}) {
    Fixture f;
    ORV::CObjEffectBridgeFake bridge;
    ORV::CObjEffectBridgeInstall install(&bridge);
    f.heli.m_effect.CreatePlayerEffect(&f.heli);
    f.AddWeapon({0.0f, 200.0f, 200.0f, 1.0f}, {0.0f, 0.0f, -100.0f, 0.0f});
    // Lets the helicopter find the weapon and open the window before the button is pressed.
    f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
    f.Axis(kActStickX, fStick);
    f.Press(kActEvade);
    f.heli.UpdateLogic(kPlayerHeliControlsDt, 0);
    ASSERT_EQ(f.events.nEvasions, 1);
    int nEvasionEffects = 0;
    for (const auto& s : bridge.starts) {
      // The bridge records other starts as well, so only aircraft calls with one of the two
      // evasion numbers are counted.
      if (s.call != ORV::CObjEffectBridgeFake::kAircraft || (s.nNumber != 53 && s.nNumber != 54)) continue;
      ++nEvasionEffects;
      // Left (stick to the left) plays 54, right 53.
      EXPECT_EQ(s.nNumber, fStick < 0.0f ? 54 : 53);
      EXPECT_EQ(s.pObj, &f.heli);
    }
    EXPECT_EQ(nEvasionEffects, 1) << fStick;
  }
}

class StartClock : public COrv7MissionData {
public:
  float GetStartClock() const override { return 36000.0f; }
};

TEST(PlayerHeliContactsTest, TheClockShowsTheStartClockPlusTheMissionTime) {
  Fixture f;
  f.heli.UpdateInstruments(kPlayerHeliControlsDt);
  // Without a mission manager the clock stays at 0, although the instruments still update.
  EXPECT_EQ(f.heli.m_partAnimation.m_gauges.fClock, 0.0f);  // no mission
  CreateMissionManager();
  g_pMissionManager->m_fMissionTime = 12.5f;
  StartClock data;
  COrv7MissionData::SetInstance(&data);
  f.heli.UpdateInstruments(kPlayerHeliControlsDt);
  // 36000 + 12.5. Both values are exact as floats, so an exact comparison is possible.
  EXPECT_EQ(f.heli.m_partAnimation.m_gauges.fClock, 36012.5f);
  // The mission data is local, and without it the mission time stands alone.
  COrv7MissionData::SetInstance(nullptr);
  f.heli.UpdateInstruments(kPlayerHeliControlsDt);
  EXPECT_EQ(f.heli.m_partAnimation.m_gauges.fClock, 12.5f);
  DeleteMissionManager();
}

TEST(PlayerHeliContactsTest, TheBodyLeanFollowsTheFlightEngine) {
  Fixture f;
  f.Axis(kActStickY, -1.0f);
  for (int i = 0; i < 30; ++i) f.Step();
  // Makes sure that the comparison below is not just 0 against 0.
  EXPECT_NE(f.heli.m_engine.m_bodyLean, 0.0f);
  EXPECT_EQ(f.heli.m_fBodyLean, f.heli.m_engine.m_bodyLean);
}

}  // namespace

namespace {

TEST(PlayerHeliContactsTest, TheTurretPointsTurnWithTheViewInTheFourAircraftSlots) {
  // Three nodes per skeleton: index 1 takes the yaw, index 2 the pitch, and index 0 must stay
  // unturned.
  const std::vector<uint8_t> nodes = orv_test::AttachPointNodeData({5, 32794, 32795});
  COrv7ActorModelState states[5];
  COrv7ActorModel models[5];
  COrv7Actor actor;
  for (int s = 0; s < 5; ++s) {
    states[s].m_pSkeleton = COrv7ActorSkeleton::Create(nodes.data(), nodes.size(), nullptr);
    ASSERT_NE(states[s].m_pSkeleton, nullptr);
    models[s].m_pState = &states[s];
    actor.m_apSlots[s] = &models[s];
  }
  Fixture f;
  f.heli.m_fViewYaw = 0.5f;
  f.heli.m_fViewPitch = -0.2f;
  f.heli.m_engine.m_pitchOffset = 0.05f;
  f.heli.m_current.m_mtxRotation.SetRotationX(0.1f);  // nose down 0.1: body pitch 0.1
  const float fBodyPitch = -std::asin(f.heli.m_current.m_mtxRotation.row[2].y);
  f.heli.PoseTurretPoints(actor);
  // A quaternion holds half angles. The points ride on the body, so its pitch and the nose offset
  // are taken off the view's downward angle: 0.2 - 0.1 - 0.05 = 0.05, half of it 0.025.
  const float a = 0.5f * 0.5f, b = 0.5f * (0.2f - fBodyPitch - 0.05f);
  for (int s = 0; s < 5; ++s) {
    const LocalTransform* yaw = states[s].m_pSkeleton->GetLocalTransform(1);
    const LocalTransform* pitch = states[s].m_pSkeleton->GetLocalTransform(2);
    if (s < 4) {
      EXPECT_NEAR(yaw->qRotation.y, std::sin(a), 1e-6f) << s;
      EXPECT_NEAR(yaw->qRotation.w, std::cos(a), 1e-6f) << s;
      EXPECT_NEAR(pitch->qRotation.x, std::sin(b), 1e-6f) << s;
      EXPECT_NEAR(pitch->qRotation.w, std::cos(b), 1e-6f) << s;
    } else {
      EXPECT_EQ(yaw->qRotation.y, 0.0f);  // slot 4 is no aircraft slot
    }
    EXPECT_EQ(states[s].m_pSkeleton->GetLocalTransform(0)->qRotation.x, 0.0f);
  }
  // Models and states are locals wired up by hand, so they are unhooked before the destructors
  // run.
  for (int s = 0; s < 5; ++s) {
    actor.m_apSlots[s] = nullptr;
    models[s].m_pState = nullptr;
  }
}

TEST(PlayerHeliControlsTest, TheRecordsGunSamplerValuesGoToTheHelicopterGunSampler) {
  Fixture f;
  SOrv7HeliData d = Data();
  d.fGunSamplerA = 1800.0f;
  d.fGunSamplerB = 250.0f;
  d.fSnapExtra = 7.0f;
  d.fGunSamplerC = 0.05f;
  f.heli.ApplyHeliData(d);
  // ApplyHeliData writes static members, so these values hold for the whole class and not for this
  // helicopter alone.
  EXPECT_FLOAT_EQ(COrv7Obj_TargetSamplerHeliGun::s_fGunRange, 1800.0f);
  EXPECT_FLOAT_EQ(COrv7Obj_TargetSamplerHeliGun::s_fHumanLimit, 250.0f);
  EXPECT_FLOAT_EQ(COrv7Obj_TargetSamplerHeliGun::s_fAimCone, 0.05f);
  // The snap range is the first of them.
  EXPECT_FLOAT_EQ(f.heli.m_snap.m_fRange, 1800.0f);
  // Statics outlast the fixture, so the test's own values are replaced at the end.
  COrv7Obj_TargetSamplerHeliGun::SetGunParameters(100000.0f, 200.0f, 0.0f, 0.0872665f);
}

TEST(PlayerHeliControlsTest, TheSnapTakesItsCandidateFromTheLockOnList) {
  Fixture f;
  auto manager = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(manager.get());
  COrv7ObjBase target, dead;
  target.m_uState |= 0x2u;
  manager->RegisterObj(&target, kObjIdAnyFree);
  manager->RegisterObj(&dead, kObjIdAnyFree);
  dead.m_life.m_uFlags |= 0x1u;
  // Whichever list the lock-on reads: the dead one is skipped.
  for (auto* pList : {f.heli.m_lockon.m_aSecondList, f.heli.m_lockon.m_aPrimaryLists[f.heli.m_lockon.m_nCurrentList]}) {
    // The dead object comes first, so the collection has to go on past it and not stop there.
    pList[0].target.Set(&dead);
    pList[1].target.Set(&target);
  }
  COrv7ObjPlayerHeliSnapPtr out[2];
  EXPECT_EQ(f.heli.CollectSnapTargets(nullptr, 1), 0);
  EXPECT_EQ(f.heli.CollectSnapTargets(out, 0), 0);
  // With room for one entry, the skipped object must not use up the place.
  ASSERT_EQ(f.heli.CollectSnapTargets(out, 1), 1);
  EXPECT_EQ(out[0].nKind, COrv7ObjPlayerHeliSnapPtr::kObject);
  EXPECT_EQ(out[0].pObj, &target);
  // The snap collects through the helicopter and so arrives at the same target.
  f.heli.m_snap.Update(kPlayerHeliControlsDt);
  EXPECT_EQ(f.heli.m_snap.m_candidate.pObj, &target);
  // The objects are locals, so they leave the manager before they are destroyed.
  manager->UnregisterObj(&target, target.m_nObjId);
  manager->UnregisterObj(&dead, dead.m_nObjId);
  SetCurrentObjManager(nullptr);
}

TEST(PlayerHeliControlsTest, TheAimLocatorStartsBehindTheGunsLauncher) {
  Fixture f;
  f.heli.m_flightPose.m_mtxRotation.SetIdentity();
  // The aim starts from the flight pose, so x 10 tells it apart from m_current at x 0.
  f.heli.m_flightPose.m_vPosition = {10.0f, 200.0f, 0.0f, 1.0f};
  // Without a gun slot the flight pose's position.
  zylib::CZyLocator aim;
  f.heli.GetAimLocator(&aim, 0, 0);
  EXPECT_FLOAT_EQ(aim.m_vPosition.x, 10.0f);
  EXPECT_FLOAT_EQ(aim.m_vPosition.z, 0.0f);
  // A launcher 3 ahead and 1 down, looking forward: 1.5 behind it, turned by the pose (heading 90 degrees).
  CEquipmentSlotFake gun(-1, COrv7ObjEquipment::kGun);
  gun.m_aLaunchers[0].row[3] = {0.0f, -1.0f, 3.0f, 1.0f};
  f.heli.m_weapons.m_pGun = &gun;
  zylib::MatrixRotationYXZ(&f.heli.m_flightPose.m_mtxRotation, {0.0f, 1.5707964f, 0.0f});
  f.heli.GetAimLocator(&aim, 0, 0);
  // The launcher's 3 ahead less 1.5 leaves 1.5 forward, and a heading of 90 degrees turns that
  // onto +x: 10 + 1.5. The 1 down is not affected by the turn.
  EXPECT_NEAR(aim.m_vPosition.x, 11.5f, 1e-4f);
  EXPECT_NEAR(aim.m_vPosition.y, 199.0f, 1e-4f);
  EXPECT_NEAR(aim.m_vPosition.z, 0.0f, 1e-4f);
  // A launcher the slot does not have adds nothing.
  f.heli.GetAimLocator(&aim, 3, 0);
  EXPECT_FLOAT_EQ(aim.m_vPosition.x, 10.0f);
  f.heli.m_weapons.m_pGun = nullptr;
}

TEST(PlayerHeliControlsTest, BeingDetectedByANonPlayerObjectPlaysTheFiringEffect) {
  Fixture f;
  ORV::CObjEffectBridgeFake bridge;
  ORV::CObjEffectBridgeInstall install(&bridge);
  f.heli.m_effect.CreatePlayerEffect(&f.heli);
  auto manager = std::make_unique<COrv7ObjManager>();
  SetCurrentObjManager(manager.get());
  COrv7ObjBase radar, plane;
  // The player kind is what excludes this object; the radar keeps its default kind and passes.
  plane.m_nKind = kObjKindPlayerPlane;
  manager->RegisterObj(&radar, kObjIdAnyFree);
  manager->RegisterObj(&plane, kObjIdAnyFree);
  manager->RegisterObj(&f.heli, kObjIdAnyFree);
  // Counts the point effects of one number, since the bridge keeps all starts together.
  auto count = [&](int32_t nEffect) {
    int n = 0;
    for (const auto& s : bridge.starts) n += s.call == ORV::CObjEffectBridgeFake::kPoint && s.nNumber == nEffect;
    return n;
  };
  // Nobody, a stale value, or a player object: nothing.
  f.heli.OnDetected(0, 3);
  f.heli.OnDetected(DetectedByValue(nullptr), 3);
  f.heli.OnDetected(DetectedByValue(&plane), 3);
  EXPECT_EQ(count(64) + count(65) + count(49), 0);
  // Slot 0 current: the even or odd effect of the value.
  f.heli.OnDetected(DetectedByValue(&radar), 3);
  f.heli.OnDetected(DetectedByValue(&radar), 4);
  // The odd value 3 plays 65 and the even value 4 plays 64.
  EXPECT_EQ(count(65), 1);
  EXPECT_EQ(count(64), 1);
  manager->UnregisterObj(&radar, radar.m_nObjId);
  manager->UnregisterObj(&plane, plane.m_nObjId);
  manager->UnregisterObj(&f.heli, f.heli.m_nObjId);
  manager->SetPlayer(nullptr);
  SetCurrentObjManager(nullptr);
}

TEST(PlayerHeliControlsTest, TheEyeIsTheCurrentCamerasWorldPosition) {
  Fixture f;
  // No camera: the helicopter's own position.
  f.heli.CaptureEyePosition();
  EXPECT_FLOAT_EQ(f.heli.m_eyePosition.y, 200.0f);
  COrv7CameraManager::Create();
  COrv7CameraDirector* pDirector = COrv7CameraManager::GetInstance()->GetCurrentDirector();
  ASSERT_NE(pDirector, nullptr);
  COrv7Camera camera;
  camera.m_locator.m_mtxRotation.SetIdentity();
  camera.m_locator.m_vPosition = {5.0f, 210.0f, -12.0f, 1.0f};
  camera.m_vAnchor = {100.0f, 0.0f, 0.0f, 1.0f};
  pDirector->m_pCurrentCamera = &camera;
  f.heli.CaptureEyePosition();
  // The anchor is added to the camera's position, 100 + 5. Its w of 1 must not be added as well,
  // or w would become 2.
  EXPECT_FLOAT_EQ(f.heli.m_eyePosition.x, 105.0f);
  EXPECT_FLOAT_EQ(f.heli.m_eyePosition.y, 210.0f);
  EXPECT_FLOAT_EQ(f.heli.m_eyePosition.z, -12.0f);
  EXPECT_FLOAT_EQ(f.heli.m_eyePosition.w, 1.0f);
  // A camera at a non-finite place is not taken.
  camera.m_locator.m_vPosition.x = NAN;
  f.heli.CaptureEyePosition();
  // Falls back to the helicopter's own x of 0 instead of keeping the last good 105.
  EXPECT_FLOAT_EQ(f.heli.m_eyePosition.x, 0.0f);
  // The camera is local, so the director must drop it before the manager is destroyed.
  pDirector->m_pCurrentCamera = nullptr;
  COrv7CameraManager::Destroy();
}

}  // namespace
