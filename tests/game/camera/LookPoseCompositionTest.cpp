// The look poses composed from a view's camera motion: parts sampled at the inputs' times and
// added onto the rest pose.
#include <gtest/gtest.h>

#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"

namespace {

CameraPassSample At(const CameraPassRecord& r, float t) {
  CameraPassSample s;
  EXPECT_EQ(CameraMotionSample(&r, t, &s), 1);
  return s;
}

// Positions add and subtract as vectors, so a composition's position is the rest position plus
// its parts' position differences.
float X(const CameraPassSample& s) { return s.vPosition.x; }

}  // namespace

TEST(LookPoseComposition, TheModifierAddsItsSpanAndItsTracksByTheirInputs) {
  atlasdata::Atlas atlas;
  const CameraPassRecord& m = atlas.record;
  const float x = 2.0f;
  const float fRest = X(At(m, 23.833334f));
  const float fSpan0 = X(At(m, x + 0.16666667f)), fSpan1 = X(At(m, x + 15.5f));
  struct Case {
    float s, a, b;
    float fExpected;
  } const kCases[] = {
      // Centred: the span's first sample.
      {0.0f, 0.0f, 0.0f, fSpan0},
      // The span lerped by a.
      {0.0f, 0.25f, 0.0f, fSpan0 + 0.25f * (fSpan1 - fSpan0)},
      // A full negative input: the track at 8.5 + 2 (1 - a), blend 1.
      {-1.0f, 0.0f, 0.0f, X(At(m, 10.5f))},
      // Half a positive input with a = 1: halfway from the span to the track at 10.833333.
      {0.5f, 1.0f, 0.0f, fRest + 0.5f * (fSpan1 - fRest) + 0.5f * (X(At(m, 10.833333f)) - fRest)},
      // A positive third input: the track at 13.166667 + 2 (1 - a) by b.
      {0.0f, 0.0f, 1.0f, X(At(m, 15.166667f))},
  };
  for (const Case& c : kCases) {
    CameraPassSample out;
    LookComposeModifier(&m, x, c.s, c.a, c.b, &out);
    EXPECT_NEAR(X(out), c.fExpected, 2e-3f) << c.s << " " << c.a << " " << c.b;
  }
}

TEST(LookPoseComposition, TheVerticalBlendAtAQuarterIsHalfwayFromDownToLevel) {
  atlasdata::Atlas atlas;
  const CameraPassRecord& m = atlas.record;
  const CameraPassSample base = At(m, 13.4f);
  CameraPassSample out;
  LookVerticalBlend(&m, 0.25f, 0.5f, base, &out);
  const float fLevel = X(At(m, 0.16666667f + 1.5f)) - X(base), fDown = X(At(m, 6.8333335f + 1.5f)) - X(base);
  EXPECT_NEAR(X(out), 0.5f * (fLevel + fDown), 1e-3f);
}

TEST(LookPoseComposition, TheCockpitAtCentredChannelsOnAFlatMotionIsTheRestPose) {
  atlasdata::Atlas flat(720, true);
  CameraPassSample rest = At(flat.record, 15.166667f), out;
  LookComposeCockpit(&flat.record, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, &out);
  EXPECT_NEAR(X(out), X(rest), 1e-5f);
  EXPECT_NEAR(out.vPosition.z, rest.vPosition.z, 1e-5f);
  EXPECT_NEAR(out.fFieldOfView, rest.fFieldOfView, 1e-4f);
}

TEST(LookPoseComposition, TheChaseZoomWritesItsFrameWord) {
  atlasdata::Atlas atlas;
  const bool bMade = COrv7CameraParameter::GetInstance() == nullptr;
  COrv7CameraParameter* p = COrv7CameraParameter::Create();
  ASSERT_NE(p, nullptr);
  p->m_nFrameWord = -1;
  CameraPassSample out;
  LookComposeThirdPerson(&atlas.record, 0.5f, 0.5f, 0.6f, &out);
  EXPECT_EQ(p->m_nFrameWord, static_cast<int32_t>((8.0f + 3.3333333f * 0.6f) * 30.0f));
  if (bMade) COrv7CameraParameter::Destroy();
}

TEST(LookPoseComposition, WithoutAMotionNothingIsSampledAndTheIdentityHasItsLens) {
  CameraPassSample s;
  s.vPosition.x = 5.0f;
  EXPECT_EQ(CameraMotionSample(nullptr, 1.0f, &s), 0);
  EXPECT_EQ(s.vPosition.x, 5.0f);
  CameraPoseSetIdentity(&s);
  EXPECT_EQ(s.vPosition.x, 0.0f);
  EXPECT_EQ(s.qRotation.w, 1.0f);
  EXPECT_EQ(s.lens.afValue[0], 2.4f);
  EXPECT_EQ(s.lens.afValue[3], 1.6f);
  LookYawRangeInit(nullptr);
  float l = 1.0f, r = 1.0f;
  LookGetStoredYawRange(&l, &r);
  EXPECT_EQ(l, 0.0f);
  EXPECT_EQ(r, 0.0f);
}
