/*
 * Feeds held, reversed, absent and broken input to the third-person relay at 60 frames a second
 * and checks its three outputs, which rest at 0.5 and range from 0 to 1. The view turns and fLookB
 * move their axes toward an end and hold them under way there, while fLookC swings its axis out
 * and back once per push. Progress lives in the axis states, so results depend on the number of
 * frames stepped and not just on the current input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/camera/CameraThirdPersonInputRelay.h"
#include "game/input/GameInputRecord.h"

namespace {

// Turns frame counts into time: 60 frames are one second, 120 are two.
constexpr float kCameraThirdPersonInputRelayDt = 1.0f / 60.0f;

// Repeats one input, so a push counts as held throughout. A null pIn is passed on as it is.
void Step(COrv7CameraThirdPersonInputRelay* r, const GameInputRecord* pIn, int32_t nFrames, bool bActive = true) {
  for (int32_t i = 0; i < nFrames; ++i) r->Update(kCameraThirdPersonInputRelayDt, pIn, bActive);
}

TEST(CameraThirdPersonInputRelay, RestsCentredWithResetStates) {
  COrv7CameraThirdPersonInputRelay r;
  // The third axis starts in state 4, the one a released glance returns to.
  EXPECT_EQ(r.m_aAxis[0].uState, 2u);
  EXPECT_EQ(r.m_aAxis[1].uState, 2u);
  EXPECT_EQ(r.m_aAxis[2].uState, 4u);
  GameInputRecord in;
  Step(&r, &in, 30);
  EXPECT_EQ(r.GetA(), 0.5f);
  EXPECT_EQ(r.GetB(), 0.5f);
  EXPECT_EQ(r.GetC(), 0.5f);
}

TEST(CameraThirdPersonInputRelay, HeldGlanceSwingsOutAndBackThenStays) {
  COrv7CameraThirdPersonInputRelay r;
  GameInputRecord in;
  in.fLookC = 1.0f;
  float fMax = 0.0f;
  for (int32_t i = 0; i < 120; ++i) {
    r.Update(kCameraThirdPersonInputRelayDt, &in, true);
    // The peak falls somewhere inside the swing, so the maximum is tracked rather than read at a
    // fixed frame.
    fMax = std::fmax(fMax, r.GetC());
  }
  EXPECT_EQ(fMax, 1.0f);
  EXPECT_NEAR(r.GetC(), 0.5f, 1e-3f);  // 2 s
  // Three more seconds of holding must not start another swing; the axis waits in state 3.
  Step(&r, &in, 180);
  EXPECT_EQ(r.GetC(), 0.5f);
  EXPECT_EQ(r.m_aAxis[2].uState, 3u);
  // Released, then pushed the other way: down to 0 and back.
  in.fLookC = 0.0f;
  Step(&r, &in, 1);
  EXPECT_EQ(r.m_aAxis[2].uState, 4u);
  in.fLookC = -1.0f;
  // From here fMax holds the minimum, so it starts at the top of the range.
  fMax = 1.0f;
  for (int32_t i = 0; i < 180; ++i) {
    r.Update(kCameraThirdPersonInputRelayDt, &in, true);
    fMax = std::fmin(fMax, r.GetC());
  }
  EXPECT_EQ(fMax, 0.0f);
  EXPECT_EQ(r.GetC(), 0.5f);
}

TEST(CameraThirdPersonInputRelay, ReversalRestartsFromTheCurrentValue) {
  struct Case {
    float GameInputRecord::*pField;
    float fPush;  // input that drives the axis toward 1
    int32_t nAxis;
    float fTime;
  };
  const Case cases[] = {
      {&GameInputRecord::fViewTurnLeft, 120.0f, 0, 2.0f},  // scaled by dt: 2 a frame
      {&GameInputRecord::fLookB, 1.0f, 1, 2.0f},
  };
  for (const Case& c : cases) {
    COrv7CameraThirdPersonInputRelay r;
    GameInputRecord in;
    in.*c.pField = c.fPush;
    // One second of a two-second ease from 0.5 to 1, so the value is somewhere around 0.75.
    Step(&r, &in, 60);  // half the travel
    const float fHalf = r.m_aAxis[c.nAxis].fValue;
    EXPECT_GT(fHalf, 0.7f);
    EXPECT_LT(fHalf, 1.0f);
    in.*c.pField = -c.fPush;
    // One reversed frame starts a new ease from wherever the axis is: from 0.75, say, the distance
    // to 0 is 0.75.
    r.Update(kCameraThirdPersonInputRelayDt, &in, true);
    const COrv7CameraThirdPersonInputRelay::Axis& a = r.m_aAxis[c.nAxis];
    EXPECT_EQ(a.uState, 1u);
    EXPECT_EQ(a.fFrom, fHalf);
    EXPECT_EQ(a.fTo, 0.0f);
    EXPECT_FLOAT_EQ(a.fDistance, fHalf);
    // The ease starts slowly; at constant speed the first of 120 frames would already move the
    // value by over 0.005.
    EXPECT_NEAR(a.fValue, fHalf, 1e-3f);  // no jump
    float fPrev = a.fValue;
    // With the frame above this makes 118, or 1.97 s, just short of the end; the four frames after
    // the loop pass 2 s.
    for (int32_t i = 0; i < 117; ++i) {
      r.Update(kCameraThirdPersonInputRelayDt, &in, true);
      EXPECT_LE(r.m_aAxis[c.nAxis].fValue, fPrev);
      fPrev = r.m_aAxis[c.nAxis].fValue;
    }
    EXPECT_GT(r.m_aAxis[c.nAxis].fValue, 0.0f);  // the full 2 s restarted
    Step(&r, &in, 4);
    EXPECT_EQ(r.m_aAxis[c.nAxis].fValue, 0.0f);
  }
}

TEST(CameraThirdPersonInputRelay, MissingInputOrFreeLookOffEasesAllToCentre) {
  for (int32_t nCase = 0; nCase < 2; ++nCase) {
    COrv7CameraThirdPersonInputRelay r;
    GameInputRecord in;
    in.fViewTurnLeft = 120.0f;
    in.fLookB = -1.0f;
    in.fLookC = 1.0f;
    Step(&r, &in, 40);
    EXPECT_NE(r.GetA(), 0.5f);
    EXPECT_NE(r.GetB(), 0.5f);
    EXPECT_NE(r.GetC(), 0.5f);
    // Null input and an inactive flag must act alike, even though the second case still passes the
    // deflected input. 150 frames are 2.5 s, enough to land exactly on the centre.
    if (nCase == 0)
      Step(&r, nullptr, 150);
    else
      Step(&r, &in, 150, false);
    EXPECT_EQ(r.GetA(), 0.5f);
    EXPECT_EQ(r.GetB(), 0.5f);
    EXPECT_EQ(r.GetC(), 0.5f);
  }
}

TEST(CameraThirdPersonInputRelay, NonFiniteAxesCountAsCentred) {
  COrv7CameraThirdPersonInputRelay r;
  GameInputRecord in;
  in.fViewTurnLeft = std::numeric_limits<float>::quiet_NaN();
  in.fViewTurnRight = -std::numeric_limits<float>::infinity();
  // An infinity must not be clamped to a full push, which would drive the axis to its end.
  in.fLookB = std::numeric_limits<float>::infinity();
  in.fLookC = std::numeric_limits<float>::quiet_NaN();
  Step(&r, &in, 10);
  EXPECT_EQ(r.GetA(), 0.5f);
  EXPECT_EQ(r.GetB(), 0.5f);
  EXPECT_EQ(r.GetC(), 0.5f);
}

TEST(CameraThirdPersonInputRelay, EqualViewTurnsStayCentred) {
  COrv7CameraThirdPersonInputRelay r;
  GameInputRecord in;
  in.fViewTurnLeft = 1.0f;
  in.fViewTurnRight = 1.0f;
  // Left and right cancel when equal, whatever their size per frame.
  Step(&r, &in, 60);
  EXPECT_EQ(r.GetA(), 0.5f);
}

}  // namespace
