/*
 * Checks the camera's helper mathematics against values worked out by hand: ease curves, ramps,
 * look rotations, stick limits, and poses turned into views or matrices. Rotations are rows of a
 * Matrix34 and the camera looks along the negative of row 2, which explains the minus signs in the
 * checks. The tilt test depends on the shared camera parameter and destroys it at both ends, so
 * its result does not hang on the order of the tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/camera/Camera.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "core/math/Rotation.h"
#include "game/camera/CameraViewMath.h"

using zylib::Matrix34;
using zylib::Vector4;

TEST(CameraViewMath, EaseCurves) {
  // The first half of the curve is 0.5 * (2t)^p, with p = 3.7 for a setting of -30: 0.5 * 0.5^3.7
  // is about 0.0385.
  EXPECT_NEAR(EaseInOut(-30.0f, 0.25f), 0.5f * std::pow(0.5f, 3.7f), 1e-6f);
  EXPECT_NEAR(EaseInOut(-30.0f, 0.25f), 0.0385f, 1e-4f);
  EXPECT_NEAR(EaseInOutPow20(0.25f), 0.0718f, 1e-4f);
  for (float s : {-30.0f, -20.0f}) {
    EXPECT_FLOAT_EQ(EaseInOut(s, 0.5f), 0.5f);
    // Input outside 0 to 1 is held at the ends.
    EXPECT_EQ(EaseInOut(s, -0.1f), 0.0f);
    EXPECT_EQ(EaseInOut(s, 1.5f), 1.0f);
    // Symmetric through (0.5, 0.5).
    EXPECT_NEAR(EaseInOut(s, 0.8f), 1.0f - EaseInOut(s, 0.2f), 1e-6f);
  }
}

TEST(CameraViewMath, RampsAndLabels) {
  EXPECT_EQ(RampFraction(0.0f, 1.0f, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(RampFraction(2.0f, 1.0f, 3.0f), 0.5f);
  // An empty range would divide zero by zero; it counts as already complete.
  EXPECT_EQ(RampFraction(2.0f, 2.0f, 2.0f), 1.0f);
  EXPECT_EQ(RampFraction(5.0f, 1.0f, 3.0f), 1.0f);
  EXPECT_EQ(PassLabelToPassNumber(0), 17);
  EXPECT_EQ(PassLabelToPassNumber(3), 284);
  EXPECT_EQ(PassNumberToPassLabel(284), 3);
  EXPECT_FLOAT_EQ(AngularSizeDegrees(Vector4{0, 0, 1, 0}, 0.0f), 45.0f);
}

TEST(CameraViewMath, LookRotationOfPlusZIsTheHalfTurn) {
  Matrix34 identity, out;
  identity.SetIdentity();
  LookRotationLocal(Vector4{0, 0, 1, 0}, identity, &out);
  // Turning -Z to face +Z flips x and z and leaves y upright.
  EXPECT_NEAR(out.row[0].x, -1.0f, 1e-6f);
  EXPECT_NEAR(out.row[1].y, 1.0f, 1e-6f);
  EXPECT_NEAR(out.row[2].z, -1.0f, 1e-6f);
  // The camera's -Z follows any direction.
  LookRotationLocal(Vector4{3, 4, 0, 0}, identity, &out);
  // The direction need not have unit length: (3, 4, 0) has length 5 and gives 0.6 and 0.8.
  EXPECT_NEAR(-out.row[2].x, 0.6f, 1e-5f);
  EXPECT_NEAR(-out.row[2].y, 0.8f, 1e-5f);
  EXPECT_NEAR(-out.row[2].z, 0.0f, 1e-5f);
}

TEST(CameraViewMath, LimitStickVector) {
  float x = 0.9f, y = 0.9f;
  LimitStickVector(&x, &y);
  // The push has length 1.27 and is cut to about 1.02 with its direction kept, so on the diagonal
  // the limit is not exactly 1. Along an axis, 1.5 comes down to exactly 1.
  EXPECT_NEAR(x, 0.7212f, 1e-4f);
  EXPECT_NEAR(y, 0.7212f, 1e-4f);
  x = 1.0f;
  y = 0.0f;
  LimitStickVector(&x, &y);
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, 0.0f);
  x = 1.5f;
  y = 0.0f;
  LimitStickVector(&x, &y);
  EXPECT_EQ(x, 1.0f);
}

TEST(CameraViewMath, PoseToViewTurnsAndComposes) {
  CameraView view;
  view.m_locator.m_mtxRotation.SetRotationY(1.5707964f);
  view.m_locator.m_vPosition = Vector4{1, 0, 0, 1};
  view.m_fFieldOfView = 0.5f;
  CameraPassSample pose;
  pose.vPosition = Vector4{0, 0, 2, 0};
  Matrix34 turn;
  turn.SetRotationY(1.5707964f);
  pose.qRotation = zylib::RotationMatrixToQuaternion(turn);
  // The pose holds its angle in degrees while the view uses radians; it is converted and added to
  // the view's 0.5, not put in its place.
  pose.fFieldOfView = 10.0f;
  pose.lens.nEnable = 1;
  ApplyPoseToView(&view, pose);
  // (0, 0, 2) turned by R_Y(90 degrees) is (2, 0, 0).
  EXPECT_NEAR(view.m_locator.m_vPosition.x, 3.0f, 1e-5f);
  EXPECT_NEAR(view.m_locator.m_vPosition.z, 0.0f, 1e-5f);
  // Two quarter turns: the half turn.
  EXPECT_NEAR(view.m_locator.m_mtxRotation.row[0].x, -1.0f, 1e-5f);
  EXPECT_NEAR(view.m_locator.m_mtxRotation.row[2].z, -1.0f, 1e-5f);
  EXPECT_NEAR(view.m_fFieldOfView, 0.5f + 10.0f * 0.017453292f, 1e-6f);
  EXPECT_EQ(view.m_lens.nEnable, 1);

  zylib::Matrix44 m;
  PoseToMatrix(pose, &m);
  // The matrix holds the pose alone, so the translation is still (0, 0, 2), without the view's
  // turn.
  EXPECT_NEAR(m.row[3].z, 2.0f, 1e-6f);
  EXPECT_NEAR(m.row[0].z, -1.0f, 1e-5f);
  // A null output must be tolerated.
  PoseToMatrix(pose, nullptr);
}

TEST(CameraViewMath, ParameterTiltAddsOffsetAndPitch) {
  // The instance is shared by the whole test program, so one left by an earlier test would spoil
  // the check without a parameter.
  COrv7CameraParameter::Destroy();
  CameraPassSample pose;
  pose.vPosition = Vector4{1, 1, 1, 1};
  ApplyCameraParameterTilt(&pose);  // no parameter: unchanged
  EXPECT_EQ(pose.vPosition.x, 1.0f);

  COrv7CameraParameter* p = COrv7CameraParameter::Create();
  // Floats 0 to 2 are the offset, and float 22 is the pitch in degrees. The offset's y of 2 lifts
  // the pose from 1 to 3.
  float block[27] = {};
  block[0] = 0.0f;
  block[1] = 2.0f;
  block[2] = 0.0f;
  block[22] = 90.0f;
  p->LoadLookBlock(block, sizeof block);
  ApplyCameraParameterTilt(&pose);
  EXPECT_NEAR(pose.vPosition.y, 3.0f, 1e-5f);
  Matrix34 rows;
  zylib::QuaternionToMatrix34(&rows, pose.qRotation);
  Matrix34 expect;
  expect.SetRotationX(1.5707964f);
  for (int r = 0; r < 3; ++r) {
    EXPECT_NEAR(rows.row[r].y, expect.row[r].y, 1e-5f);
    EXPECT_NEAR(rows.row[r].z, expect.row[r].z, 1e-5f);
  }
  COrv7CameraParameter::Destroy();
}

TEST(CameraViewMath, HeadingOrbitAndPartialTurns) {
  Matrix34 rows, heading;
  rows.SetRotationX(0.4f);
  Matrix34 yaw;
  yaw.SetRotationY(0.7f);
  // Multiply writes into rows, so the pitch is copied first to keep an input from being
  // overwritten while it is read.
  const Matrix34 pitch = rows;
  rows.Multiply(yaw, pitch);  // pitch, then yaw
  // The heading drops the pitch of 0.4 and keeps the yaw of 0.7.
  HeadingRotation(rows, &heading);
  Matrix34 expect;
  expect.SetRotationY(0.7f);
  EXPECT_NEAR(heading.row[0].x, expect.row[0].x, 1e-5f);
  EXPECT_NEAR(heading.row[0].z, expect.row[0].z, 1e-5f);
  Matrix34 up;
  up.SetRotationX(1.5707964f);  // forward straight up: no heading
  HeadingRotation(up, &heading);
  // Without a horizontal part of the forward direction there is nothing to turn toward, and yaw 0
  // is used.
  EXPECT_NEAR(heading.row[0].x, 1.0f, 1e-6f);

  // Orbit at pitch 0, yaw 0: the offset is half-turned about Y and placed on the origin.
  CameraPassSample pose;
  MakeOrbitPose(0.0f, 0.0f, Vector4{1, 2, 3, 0}, Vector4{10, 0, 0, 1}, &pose);
  // The half turn makes (1, 2, 3) into (-1, 2, -3), and the origin's x of 10 brings that to (9, 2,
  // -3).
  EXPECT_NEAR(pose.vPosition.x, 9.0f, 1e-5f);
  EXPECT_NEAR(pose.vPosition.y, 2.0f, 1e-5f);
  EXPECT_NEAR(pose.vPosition.z, -3.0f, 1e-5f);
  // A quaternion and its negative are the same rotation, so the sign of y is ignored.
  EXPECT_NEAR(std::fabs(pose.qRotation.y), 1.0f, 1e-5f);

  // No part of a turn is the identity; all of it the look rotation.
  Matrix34 identity, look;
  identity.SetIdentity();
  zylib::Matrix44 m;
  PartialLookRotation(identity, Vector4{1, 0, 0, 0}, 0.0f, &m);
  EXPECT_NEAR(m.row[0].x, 1.0f, 1e-5f);
  EXPECT_EQ(m.row[3].x, 0.0f);
  PartialLookRotation(identity, Vector4{1, 0, 0, 0}, 1.0f, &m);
  LookRotationLocal(Vector4{1, 0, 0, 0}, identity, &look);
  EXPECT_NEAR(m.row[2].x, look.row[2].x, 1e-5f);
  EXPECT_NEAR(-m.row[2].x, 1.0f, 1e-5f);
}
