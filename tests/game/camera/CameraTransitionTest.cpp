/*
 * Steps camera transitions between a from view and a to view and checks the path, the timing and
 * the final frame. A transition is made directly or by number, then Step adds the frame time to
 * its own clock, writes the mixed view to out and returns true in the frame that ends it.
 * Durations may come from the shared COrv7CameraParameter, so the fixture clears that instance
 * around each test, and tests that need it create it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "game/camera/Camera.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraTransition.h"

using zylib::Vector4;

namespace {

// Reset comes first because it supplies the identity rotation; the fields set after it would
// otherwise be overwritten. fFov is in radians.
CameraView MakeView(Vector4 anchor, Vector4 position, float fFov) {
  CameraView v;
  v.Reset();
  v.m_vAnchor = anchor;
  v.m_locator.m_vPosition = position;
  v.m_fFieldOfView = fFov;
  return v;
}

Vector4 World(const CameraView& v) { return v.GetWorldPosition(); }

// Destroys the parameter instance before a test as well as after it, since tests outside this
// fixture may have left one behind.
class CameraTransitionTest : public ::testing::Test {
protected:
  void SetUp() override { COrv7CameraParameter::Destroy(); }
  void TearDown() override { COrv7CameraParameter::Destroy(); }
};

}  // namespace

TEST_F(CameraTransitionTest, BlendEndsInTheFramePastOneSecondWithTheToView) {
  const CameraView from = MakeView({0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  const CameraView to = MakeView({0, 0, 0, 1}, {10, 0, 0, 1}, 1.0f);
  COrv7CameraTransition_Blend blend;
  CameraView out;
  int32_t nFrame = 0;
  bool bDone = false;
  // The cap of 10 frames turns a transition that never ends into a failed count instead of an
  // endless loop.
  while (!bDone && nFrame < 10) {
    bDone = blend.Step(0.25f, from, to, &out);
    ++nFrame;
    // Two steps of 0.25 s are half of the one-second blend, hence x = 5 of 10.
    if (nFrame == 2) {
      EXPECT_FLOAT_EQ(out.m_locator.m_vPosition.x, 5.0f);
    }
  }
  EXPECT_EQ(nFrame, 5);  // 1.0 s is reached, not passed, in frame 4
  // Exact comparison: the last frame carries the to view's own position, not a mix that nearly
  // reaches it.
  EXPECT_EQ(out.m_locator.m_vPosition.x, 10.0f);
  EXPECT_EQ(out.m_locator.m_vPosition.y, 0.0f);
  EXPECT_EQ(out.m_fFieldOfView, 1.0f);
  EXPECT_NEAR(out.m_locator.m_mtxRotation.row[0].x, 1.0f, 1e-6f);
}

TEST_F(CameraTransitionTest, OutputIsRelativeToTheToAnchor) {
  const CameraView from = MakeView({100, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  const CameraView to = MakeView({0, 0, 50, 1}, {10, 0, 0, 1}, 0.5f);
  for (int32_t nNumber : {6, 7, 10}) {
    // The factory hands over a raw pointer that the caller owns, hence the unique_ptr here and in
    // the other tests.
    std::unique_ptr<COrv7CameraTransition> p(CreateCameraTransition(nNumber));
    CameraView out;
    p->Step(0.3f, from, to, &out);
    // The output takes the to view's anchor from the first step, so its local position has to make
    // up for the distance between the two anchors.
    EXPECT_EQ(out.m_vAnchor.z, 50.0f) << nNumber;
    // On the line from (100, 0, 0) to (10, 0, 50).
    const Vector4 w = World(out);
    // The three kinds ease differently, so the fraction is recovered from x and then used to
    // predict z. At x = 55 it is 0.5, and z must be 25.
    const float s = (100.0f - w.x) / 90.0f;
    EXPECT_GT(s, 0.0f) << nNumber;
    EXPECT_NEAR(w.z, 50.0f * s, 1e-3f) << nNumber;
    EXPECT_NEAR(w.y, 0.0f, 1e-4f) << nNumber;
  }
}

TEST_F(CameraTransitionTest, WaitEasingOfNumberEightHoldsTheFromViewForTwoSeconds) {
  const CameraView from = MakeView({0, 0, 0, 1}, {1, 2, 3, 1}, 0.5f);
  const CameraView to = MakeView({0, 0, 0, 1}, {11, 2, 3, 1}, 1.0f);
  std::unique_ptr<COrv7CameraTransition> p(CreateCameraTransition(8));
  ASSERT_STREQ(p->m_szName, "WaitEasing");
  CameraView out;
  // Four steps of 0.5 s cover the two-second wait, during which the output stays on the from view.
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(p->Step(0.5f, from, to, &out));
    EXPECT_EQ(out.m_locator.m_vPosition.x, 1.0f);
    EXPECT_EQ(out.m_fFieldOfView, 0.5f);
  }
  EXPECT_FALSE(p->Step(0.5f, from, to, &out));
  EXPECT_FLOAT_EQ(out.m_locator.m_vPosition.x, 6.0f);  // eased 0.5 at half the move
  // This step brings the one-second ease exactly to its end, at 3.0 s in total. The transition
  // finishes only once that is passed, so true comes one step later.
  EXPECT_FALSE(p->Step(0.5f, from, to, &out));
  EXPECT_TRUE(p->Step(0.5f, from, to, &out));
  EXPECT_EQ(out.m_locator.m_vPosition.x, 11.0f);
}

TEST_F(CameraTransitionTest, LookatDurationFollowsTheDistance) {
  struct Case {
    float fDistance, fDuration;
  };
  // The longer the way, the longer the move: 450 gives 1.3 s, midway between the 0.8 s for 100 and
  // the 1.8 s for 1000.
  for (const Case& c : {Case{100.0f, 0.8f}, Case{450.0f, 1.3f}, Case{1000.0f, 1.8f}}) {
    const CameraView from = MakeView({0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
    const CameraView to = MakeView({0, 0, 0, 1}, {0, 0, c.fDistance, 1}, 0.5f);
    COrv7CameraTransition_Lookat lookat;
    CameraView out;
    // A step of zero time is enough, because the duration is worked out from the two views as the
    // transition starts.
    lookat.Step(0.0f, from, to, &out);
    EXPECT_NEAR(lookat.m_fDuration, c.fDuration, 1e-5f) << c.fDistance;
  }
}

TEST_F(CameraTransitionTest, LookatFacesTheTargetInItsFirstHalf) {
  const CameraView from = MakeView({0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  CameraView to = MakeView({0, 0, 0, 1}, {100, 0, 0, 1}, 0.5f);
  to.m_vTarget = Vector4{50, 0, -200, 1};  // both views look down -Z; the target is off to the side
  COrv7CameraTransition_Lookat lookat;
  CameraView out;
  lookat.Step(0.2f, from, to, &out);  // a quarter of 0.8 s
  // The camera has already moved, so the wanted direction is measured from its present position
  // and not from the from view.
  const Vector4 p = World(out);
  Vector4 wanted{to.m_vTarget.x - p.x, to.m_vTarget.y - p.y, to.m_vTarget.z - p.z, 0};
  wanted.Normalize3();
  // The camera looks along -Z, so row 2 is negated before it is compared with the direction to the
  // target.
  const Vector4& z = out.m_locator.m_mtxRotation.row[2];
  EXPECT_NEAR(-z.x, wanted.x, 1e-4f);
  EXPECT_NEAR(-z.y, wanted.y, 1e-4f);
  EXPECT_NEAR(-z.z, wanted.z, 1e-4f);
}

TEST_F(CameraTransitionTest, EasingModes) {
  for (int32_t nMode : {0, 1, 2}) {
    EXPECT_NEAR(COrv7CameraTransition_Easing::Fraction(nMode, 0.0f), 0.0f, 1e-6f) << nMode;
    EXPECT_NEAR(COrv7CameraTransition_Easing::Fraction(nMode, 1.0f), 1.0f, 1e-6f) << nMode;
  }
  EXPECT_FLOAT_EQ(COrv7CameraTransition_Easing::Fraction(0, 0.5f), 0.5f);
  EXPECT_LT(COrv7CameraTransition_Easing::Fraction(1, 0.1f), 0.1f);  // slow start
  EXPECT_GT(COrv7CameraTransition_Easing::Fraction(2, 0.1f), 0.1f);  // fast start
}

TEST_F(CameraTransitionTest, ZeroDurationsEndWithTheToView) {
  const CameraView from = MakeView({5, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  const CameraView to = MakeView({0, 7, 0, 1}, {3, 0, 0, 1}, 1.0f);
  COrv7CameraTransition_Blend blend;
  // Elapsed time over a zero duration has no usable fraction, so the first step must end the blend
  // with the to view, anchor included.
  blend.SetDuration(0.0f);
  CameraView out;
  EXPECT_TRUE(blend.Step(0.1f, from, to, &out));
  EXPECT_EQ(out.m_locator.m_vPosition.x, 3.0f);
  EXPECT_EQ(out.m_vAnchor.y, 7.0f);

  // From the parameter data: an easing of length 0 (and one of NaN) ends the same way.
  COrv7CameraParameter* pParameter = COrv7CameraParameter::Create();
  for (float fValue : {0.0f, std::nanf("")}) {
    // Load takes a whole record, so the current values are copied out float by float, at byte
    // offset i * 4, and one of them is replaced.
    std::vector<float> record(COrv7CameraParameter::kRecordSize / 4);
    for (size_t i = 0; i < record.size(); ++i) record[i] = pParameter->GetFloat(i * 4);
    // Byte offset 800, index 200 in floats, holds the length that the easing of number 7 reads. It
    // must be loaded before the transition is created and stepped.
    record[800 / 4] = fValue;
    pParameter->Load(record.data(), COrv7CameraParameter::kRecordSize);
    std::unique_ptr<COrv7CameraTransition> p(CreateCameraTransition(7));
    CameraView eased;
    EXPECT_TRUE(p->Step(0.1f, from, to, &eased));
    EXPECT_EQ(eased.m_locator.m_vPosition.x, 3.0f);
  }
}

TEST_F(CameraTransitionTest, NumbersAndDurations) {
  // The index is the transition number. Slot 0 is a filler, as numbers run from 1 to 17 and the
  // factory returns null on either side of that.
  const char* kNames[18] = {nullptr,      "Liner",      "Liner",      "Liner",      "Liner",     "Liner",
                            "Blend",      "Easing",     "WaitEasing", "WaitEasing", "Lookat",    "ChangeView",
                            "ChangeView", "ChangeView", "ChangeView", "Easing",     "Easing",    "ViaEasing"};
  for (int32_t n = 1; n <= 17; ++n) {
    std::unique_ptr<COrv7CameraTransition> p(CreateCameraTransition(n));
    ASSERT_NE(p, nullptr) << n;
    EXPECT_STREQ(p->m_szName, kNames[n]) << n;
    // The info text stays "none" until the first step, which replaces it with the duration to
    // three decimals.
    EXPECT_STREQ(p->m_szInfo, "none") << n;
    EXPECT_EQ(p->m_bViewChange, n >= 11 && n <= 14 ? 1 : 0) << n;
  }
  EXPECT_EQ(CreateCameraTransition(0), nullptr);
  EXPECT_EQ(CreateCameraTransition(18), nullptr);

  // The durations checked below are read from this instance, so it has to exist before the first
  // step.
  COrv7CameraParameter::Create();
  const CameraView v = MakeView({0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  struct Case {
    int32_t nNumber;
    float fDuration;
    const char* pInfo;
  };
  for (const Case& c : {Case{1, 0.5f, "0.500"}, Case{2, 0.1f, "0.100"}, Case{3, 0.1f, "0.100"},
                        Case{4, 0.5f, "0.500"}}) {
    std::unique_ptr<COrv7CameraTransition> p(CreateCameraTransition(c.nNumber));
    CameraView out;
    p->Step(0.0f, v, v, &out);
    EXPECT_FLOAT_EQ(p->m_fDuration, c.fDuration) << c.nNumber;
    EXPECT_STREQ(p->m_szInfo, c.pInfo) << c.nNumber;
  }
}

TEST_F(CameraTransitionTest, ChangeViewWithoutPlayerEndsAtOnce) {
  const CameraView from = MakeView({0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  const CameraView to = MakeView({0, 0, 0, 1}, {4, 0, 0, 1}, 1.0f);
  std::unique_ptr<COrv7CameraTransition> p(CreateCameraTransition(11));
  CameraView out;
  EXPECT_TRUE(p->Step(0.1f, from, to, &out));
  EXPECT_EQ(out.m_locator.m_vPosition.x, 4.0f);
  EXPECT_STREQ(p->m_szInfo, "???");
}

TEST_F(CameraTransitionTest, CloneContinuesIndependently) {
  const CameraView from = MakeView({0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f);
  const CameraView to = MakeView({0, 0, 0, 1}, {10, 0, 0, 1}, 0.5f);
  COrv7CameraTransition_Blend blend;
  CameraView out;
  blend.Step(0.5f, from, to, &out);
  // The clone takes over the 0.5 s already elapsed and belongs to the caller.
  std::unique_ptr<COrv7CameraTransition> copy(blend.Clone());
  EXPECT_EQ(copy->m_nStepCount, 1);
  // 0.5 + 0.6 s takes the copy past its second. The original's clock must not move with it: 0.5 +
  // 0.25 s leaves it at 0.75, hence x = 7.5.
  EXPECT_TRUE(copy->Step(0.6f, from, to, &out));
  EXPECT_FALSE(blend.Step(0.25f, from, to, &out));
  EXPECT_FLOAT_EQ(out.m_locator.m_vPosition.x, 7.5f);
}
