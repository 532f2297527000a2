/*
 * Tests two effects on an object's posture: a stagger, where a hit tilts a matrix for a limited
 * time, and an imbalance, where a level moves towards a target and drives wobble, balance angle
 * and a rate-limited trigger. Both take their numbers from tuning data bound before use and are
 * stepped by explicit time slices, so the expected values follow from the tables here. Some tests
 * set the cooldown or level directly to reach a state without stepping to it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/ObjImbalance.h"
#include "game/object/ObjStagger.h"

using namespace ORV;

namespace {

const SStaggerData kData = {10.0f, 8.0f, 0.1f, 0.1f, 2.0f, 0.2f, 0.1f, 100.0f, 20.0f};

TEST(StaggerTest, HitRangeScalesTheImpulse) {
  struct Case {
    // The angle grows linearly from 0 at a hit of 20 to 0.2 at 100, so 60 gives 40 / 80 * 0.2 =
    // 0.1 and 500 stays at 0.2. A hit of exactly 20 already starts the 2 s stagger, though with no
    // angle.
    float fValue, fAngleA;
  } cases[] = {{10.0f, 0.0f}, {20.0f, 0.0f}, {60.0f, 0.1f}, {100.0f, 0.2f}, {500.0f, 0.2f}};
  for (const Case& c : cases) {
    COrv7Obj_Stagger s;
    s.SetDefaultData(&kData);
    s.OnHit(c.fValue);
    EXPECT_FLOAT_EQ(s.m_fAngleA, c.fAngleA) << c.fValue;
    EXPECT_EQ(s.m_fRemaining, c.fValue < 20.0f ? 0.0f : 2.0f) << c.fValue;
  }
}

TEST(StaggerTest, SecondHitDuringAStaggerPushesHarder) {
  COrv7Obj_Stagger s;
  s.SetDefaultData(&kData);
  s.OnHit(100.0f);
  s.OnHit(100.0f);  // in the cooldown: ignored
  EXPECT_FLOAT_EQ(s.m_fAngleA, 0.2f);
  // Ends only the cooldown; the stagger is still running, so the next hit counts 1.3 times and the
  // angle becomes 0.2 + 0.26 = 0.46.
  s.m_fCooldown = 0.0f;
  s.OnHit(100.0f);
  EXPECT_FLOAT_EQ(s.m_fAngleA, 0.2f + 0.2f * 1.3f);
}

TEST(StaggerTest, SwingsBackAndClearsWhenTheTimeRunsOut) {
  COrv7Obj_Stagger s;
  s.SetDefaultData(&kData);
  s.OnHit(100.0f);
  zylib::Matrix34 m;
  m.SetIdentity();
  s.Update(&m, nullptr, 0.1f);
  EXPECT_NE(m.row[1].z, 0.0f);
  // With the update above this makes 2.6 s, past the 2 s duration, so the angle must be cleared
  // and later matrices come out unchanged.
  for (int i = 0; i < 25; ++i) s.Update(&m, nullptr, 0.1f);
  EXPECT_EQ(s.m_fRemaining, 0.0f);
  EXPECT_EQ(s.m_fAngleA, 0.0f);
  zylib::Matrix34 id, out;
  id.SetIdentity();
  s.Update(id, &out, 0.1f);
  EXPECT_EQ(out.row[0].x, 1.0f);
  EXPECT_EQ(out.row[1].z, 0.0f);
}

TEST(StaggerTest, ForcedDataBlocksHits) {
  COrv7Obj_Stagger s;
  s.SetDefaultData(&kData);
  s.StartWithData(60.0f, &kData);
  EXPECT_FLOAT_EQ(s.m_fAngleA, 0.1f);
  // Rules out the cooldown as the reason the hit is ignored; only the forced data can block it.
  s.m_fCooldown = 0.0f;
  s.OnHit(100.0f);
  EXPECT_FLOAT_EQ(s.m_fAngleA, 0.1f);
}

SImbalanceTuning Tuning() {
  SImbalanceTuning t;
  t.fRiseRate = 2.0f;
  t.fFallRate = 0.5f;
  t.fTargetFallRate = 0.1f;
  t.fWobbleAAmplitude = 10.0f;
  t.fWobbleAFrequency = 1.0f;
  t.fWobbleBAmplitude = 5.0f;
  t.fWobbleBFrequency = 2.0f;
  t.fBalanceAngle = 30.0f;
  t.fThreshold = 0.8f;
  return t;
}

TEST(ImbalanceTest, TriggersAtMostOnceASecondAboveTheThreshold) {
  const SImbalanceTuning t = Tuning();
  COrv7Obj_Imbalance im;
  im.Bind(nullptr, &t);
  im.Reset();
  im.SetTarget(2.0f);
  int nTriggers = 0;
  for (int i = 0; i < 40; ++i) {  // 2 s
    im.Update(0.05f);
    if (im.TryTrigger()) ++nTriggers;
  }
  EXPECT_EQ(nTriggers, 1);  // the cooldown only falls below the threshold
}

TEST(ImbalanceTest, LevelZeroGivesNoWobble) {
  const SImbalanceTuning t = Tuning();
  COrv7Obj_Imbalance im;
  im.Bind(nullptr, &t);
  im.Reset();
  im.Update(0.1f);
  EXPECT_EQ(im.GetWobbleA(), 0.0f);
  EXPECT_EQ(im.GetWobbleB(), 0.0f);
  EXPECT_EQ(im.GetBalanceRatio(), 1.0f - im.GetBalanceAngle() / (30.0f * 3.14159265f / 180.0f));
}

TEST(ImbalanceTest, ZeroThresholdGivesNoNan) {
  SImbalanceTuning t = Tuning();
  // A zero threshold or frequency must not end in a division by zero. NaN equals nothing, so the
  // comparisons with 0 below would fail on it.
  t.fThreshold = 0.0f;
  t.fWobbleAFrequency = 0.0f;
  COrv7Obj_Imbalance im;
  im.Bind(nullptr, &t);
  im.Reset();
  im.SetTarget(1.0f);
  im.Update(0.1f);
  EXPECT_EQ(im.GetWobbleA(), 0.0f);
  EXPECT_EQ(im.GetWobbleB(), 0.0f);
}

TEST(ImbalanceTest, BalanceCurve) {
  const SImbalanceTuning t = Tuning();
  COrv7Obj_Imbalance im;
  im.Bind(nullptr, &t);
  im.m_fLevel = 0.526f;
  EXPECT_EQ(im.GetBalanceAngle(), 0.0f);
  im.m_fLevel = 0.75f;
  // The balance angle starts to grow above a level of about 0.526. At 0.75 the ratio is
  // exp(-1.25), about 0.29, which leaves an angle of roughly 21 of the 30 degrees.
  EXPECT_NEAR(im.GetBalanceRatio(), std::exp(-1.25f), 1e-6f);
  // A step of 0.5 from 0.9 would reach 1.4, so the result has to stop at the target of 1.
  EXPECT_EQ(COrv7Obj_Imbalance::Progress(0.9f, 1.0f, 0.5f), 1.0f);
}

}  // namespace
