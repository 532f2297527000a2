#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Random.h"
#include "game/object/ObjHeli.h"

namespace {

using namespace ORV;

constexpr float kDt = 1.0f / 60.0f;

SHeliNpcParams Params(float fMinSpeed) {
  SHeliNpcParams p = {};
  p.fTurnRate = 0.5f;
  p.fMaxSpeed = 200.0f;  // km/h
  p.fMinSpeed = fMinSpeed;
  p.fAccel = 5.0f;
  p.fGunTurnRate = 1.0f;
  return p;
}

struct Heli : COrv7ObjHeli {
  COrv7ObjBase* GetTarget() override { return pTarget; }
  COrv7ObjBase* pTarget = nullptr;
};

struct Fixture {
  explicit Fixture(float fMinSpeed = 0.0f) : params(Params(fMinSpeed)), flight(*heli.EnsureFlight()) {
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = {0.0f, 300.0f, 0.0f, 1.0f};
    heli.m_next.Assign(heli.m_current);
    heli.SetParams(&params);
  }
  void Frame() {
    heli.UpdateLogic(kDt, 0);
    heli.m_current.Assign(heli.m_next);
  }
  SHeliNpcParams params;
  Heli heli;
  COrv7Obj_Flight& flight;
};

TEST(ObjHeliTest, WithMinimumSpeedZeroItStopsWithin800OfItsTarget) {
  Fixture f(0.0f);
  COrv7ObjBase target;
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {0.0f, 300.0f, 700.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  f.heli.pTarget = &target;
  f.heli.m_target.m_uUnitId = 3;
  f.heli.m_target.m_uMemberIndex = 0;
  f.flight.m_uFlags = 0x4u | 0x20u;  // attack, no circling
  f.heli.m_fSpeed = 20.0f;
  for (int i = 0; i < 60 * 10; ++i) f.Frame();
  EXPECT_EQ(f.heli.m_fTargetSpeed, 0.0f);
  EXPECT_EQ(f.heli.m_fSpeed, 0.0f);
  EXPECT_NEAR(f.heli.m_fTargetHeading, 0.0f, 1e-4f);
}

TEST(ObjHeliTest, WithAMinimumSpeedItKeepsFlying) {
  Fixture f(36.0f);  // 10 m/s
  COrv7ObjBase target;
  target.m_current.m_mtxRotation.SetIdentity();
  target.m_current.m_vPosition = {0.0f, 300.0f, 700.0f, 1.0f};
  target.m_uState |= COrv7ObjBase::kActive;
  f.heli.pTarget = &target;
  f.heli.m_target.m_uUnitId = 3;
  f.heli.m_target.m_uMemberIndex = 0;
  f.flight.m_uFlags = 0x4u;
  for (int i = 0; i < 60; ++i) f.Frame();
  EXPECT_GE(f.heli.m_fSpeed, 36.0f * COrv7ObjHeli::kKmh - 1e-4f);
}

TEST(ObjHeliTest, APointBehindCloserThan30KeepsTheHeadingAtATenthOfTheSpeed) {
  Fixture f;
  f.heli.m_vVelocity = {0.0f, 0.0f, 20.0f, 0.0f};
  f.heli.m_fSteerHeading = 0.25f;
  EXPECT_EQ(f.heli.SteerTo({0.0f, 310.0f, -20.0f, 1.0f}, 40.0f, 1.0f, nullptr), 0);
  EXPECT_EQ(f.heli.m_fSteerHeading, 0.25f);
  EXPECT_FLOAT_EQ(f.heli.m_fTargetSpeed, 4.0f);
  EXPECT_EQ(f.heli.m_fTargetAltitude, 310.0f);
  f.heli.SteerTo({0.0f, 310.0f, -50.0f, 1.0f}, 40.0f, 1.0f, nullptr);
  EXPECT_NEAR(std::fabs(f.heli.m_fSteerHeading), 3.14159265f, 1e-5f);
}

TEST(ObjHeliTest, SteeringAheadAndOnArrival) {
  Fixture f;
  f.heli.m_vVelocity = {0.0f, 0.0f, 20.0f, 0.0f};
  EXPECT_EQ(f.heli.SteerTo({100.0f, 300.0f, 100.0f, 1.0f}, 10.0f, 0.0f, nullptr), 0);
  EXPECT_NEAR(f.heli.m_fSteerHeading, 0.78539816f, 1e-5f);
  const float d = std::sqrt(20000.0f);
  EXPECT_NEAR(f.heli.m_fTargetSpeed, std::sqrt(5.0f * 0.6666667f * d) + 10.0f, 1e-3f);
  // Capped at the maximum speed.
  f.heli.SteerTo({0.0f, 300.0f, 100000.0f, 1.0f}, 10.0f, 0.0f, nullptr);
  EXPECT_FLOAT_EQ(f.heli.m_fTargetSpeed, 200.0f * COrv7ObjHeli::kKmh);
  EXPECT_EQ(f.heli.SteerTo({1.0f, 300.0f, 0.0f, 1.0f}, 7.0f, 0.6f, nullptr), 1);
  EXPECT_EQ(f.heli.m_fTargetSpeed, 7.0f);
  EXPECT_EQ(f.heli.m_fSteerHeading, 0.6f);
}

TEST(ObjHeliTest, BelowTheWantedAltitudeItClimbsAtTenMetresASecond) {
  Fixture f;
  f.heli.m_fTargetAltitude = 400.0f;
  f.Frame();
  EXPECT_NEAR(f.heli.m_current.m_vPosition.y, 300.0f + 10.0f * kDt, 1e-4f);
  f.heli.m_fTargetAltitude = 303.0f;  // within the 5 m margin above: kept
  const float y = f.heli.m_current.m_vPosition.y;
  f.Frame();
  EXPECT_NEAR(f.heli.m_current.m_vPosition.y, 303.0f > y ? std::fmin(303.0f, y + 10.0f * kDt) : y, 1e-4f);
}

TEST(ObjHeliTest, TheHoverWobbleFadesWithSpeedAndIsGoneAt100) {
  for (float fSpeed : {0.0f, 100.0f, 150.0f}) {
    Fixture f;
    RandomSeed(77);
    f.params.fMaxSpeed = 1000.0f;
    f.params.fAccel = 0.0f;
    f.heli.m_fSpeed = fSpeed;
    f.heli.m_fTargetSpeed = fSpeed;
    float fMaxDiff = 0.0f;
    for (int i = 0; i < 120; ++i) {
      f.heli.UpdateLogic(kDt, 0);
      for (int r = 0; r < 3; ++r) {
        const zylib::Vector4& a = f.heli.m_next.m_mtxRotation.row[r];
        const zylib::Vector4& b = f.heli.m_body.m_mtxRotation.row[r];
        fMaxDiff = std::fmax(fMaxDiff, std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z));
      }
      f.heli.m_current.Assign(f.heli.m_body);
    }
    if (fSpeed >= 100.0f) {
      EXPECT_LT(fMaxDiff, 1e-6f) << fSpeed;
    } else {
      EXPECT_GT(fMaxDiff, 1e-6f) << fSpeed;
    }
  }
}

TEST(ObjHeliTest, TheBodyTiltsWithItsSpeedUpToItsLimits) {
  Fixture f;
  f.params.fMaxSpeed = 1000.0f;
  f.params.fAccel = 1000.0f;
  f.heli.m_fTargetSpeed = 100.0f;
  for (int i = 0; i < 60 * 3; ++i) {
    f.heli.UpdateLogic(kDt, 0);
    f.heli.m_current.Assign(f.heli.m_body);
  }
  EXPECT_NEAR(f.heli.m_body.GetPitch(), COrv7ObjHeli::kMaxBodyPitch, 1e-5f);
  EXPECT_NEAR(f.heli.m_body.GetRoll(), 0.0f, 1e-5f);
}

}  // namespace

namespace {

TEST(ObjHeliTest, ADeathCountsOnceAndASilentDeathReportsNone) {
  const struct {
    uint32_t uCause;
    bool bFirst;
  } rows[] = {{0x1u, true}, {0x1u | 0x2u, false}, {0x1u | 0x4u, false}};
  for (const auto& r : rows) {
    Fixture f;
    EXPECT_EQ(f.heli.Destroy(r.uCause, 1.0f), r.bFirst) << r.uCause;
    EXPECT_TRUE(f.heli.m_life.IsDead()) << r.uCause;
    EXPECT_FALSE(f.heli.Destroy(0x1u, 1.0f)) << r.uCause;  // already dead
  }
}

}  // namespace
