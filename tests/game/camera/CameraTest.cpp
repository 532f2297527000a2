/*
 * Checks the numbers that a camera and its copied view hand to rendering: resets, focal lengths,
 * view and projection matrices, Euler angles and field copies. Data runs from the pose fields
 * through LocatorToViewMatrix or the getters into matrices, where translation sits in row 3.
 * CameraView is tested against COrv7Camera as well as alone, since FromCamera fills it and both
 * must yield the same view matrix. The projection test writes to the shared camera set and has to
 * put its values back before it ends.
 */
#include "game/camera/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "render/RenderTexturePool.h"

namespace {

constexpr float kCameraPi = 3.14159265f;

// Compares exactly over rows 0 to 2, column 3 included, so a NaN element also makes it false. Row
// 3, the translation, is left out, and callers check it themselves.
bool IsIdentityRotation(const zylib::Matrix44& m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      if (m.At(r, c) != (r == c ? 1.0f : 0.0f)) return false;
    }
  }
  return true;
}

// Returns 90 degrees in radians (about 1.5708) without touching m_fFieldOfView, so a focal length
// read through this class shows whether the virtual getter or the stored field was used.
class FixedFovCamera : public COrv7Camera {
public:
  float GetFieldOfView() const override { return 90.0f / 57.295776f; }
};

}  // namespace

TEST(Camera, ConstructionLeavesRotationZeroAndResetMakesItIdentity) {
  COrv7Camera camera;
  // A new camera holds a zero matrix, not an identity, so it needs Reset before its rotation means
  // anything.
  for (const zylib::Vector4& r : camera.m_locator.m_mtxRotation.row) {
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 0.0f);
  }
  EXPECT_EQ(camera.m_locator.m_vPosition.w, 1.0f);
  EXPECT_STREQ(camera.m_szName, "no name");
  // 0.8028514 is 46 degrees in radians; the same value has to come back after Reset.
  EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 0.8028514f);
  EXPECT_EQ(camera.GetCameraNumber(), -1);
  EXPECT_EQ(camera.Update(0.1f), 2);
  EXPECT_EQ(camera.Clone(), nullptr);

  // These values all differ from the defaults, so the checks after Reset can tell a field that was
  // restored from one that was kept.
  camera.m_fFieldOfView = 0.1f;
  camera.m_vTarget = {1.0f, 2.0f, 3.0f, 1.0f};
  camera.m_flags.fTimeScale = 0.5f;
  camera.m_flags.bTimeScale = 1;
  camera.m_lens.nEnable = 3;
  camera.m_vAnchor = {5.0f, 5.0f, 5.0f, 0.0f};
  camera.m_locator.m_vPosition = {7.0f, 8.0f, 9.0f, 0.25f};
  camera.Reset();
  const zylib::Matrix34& m = camera.m_locator.m_mtxRotation;
  // Indexing from x reads the row as an array: the diagonal must be 1, and the next column,
  // wrapping from 2 to 0, must be 0.
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ((&m.row[r].x)[r], 1.0f);
    EXPECT_EQ((&m.row[r].x)[(r + 1) % 3], 0.0f);
  }
  EXPECT_FLOAT_EQ(camera.m_fFieldOfView, 0.8028514f);
  EXPECT_EQ(camera.m_locator.m_vPosition.x, 0.0f);
  EXPECT_EQ(camera.m_locator.m_vPosition.w, 0.25f) << "the position's w is kept";
  // The camera's Reset forces the anchor's w from 0 to 1, whereas CameraView::Reset keeps the w it
  // finds.
  EXPECT_EQ(camera.m_vAnchor.w, 1.0f);
  EXPECT_EQ(camera.m_lens.nEnable, 0);
  EXPECT_FLOAT_EQ(camera.m_lens.afValue[1], 20.0f);
  EXPECT_EQ(camera.m_vTarget.x, 1.0f) << "target kept";
  EXPECT_EQ(camera.m_flags.bTimeScale, 1) << "time-scale pair kept";
}

TEST(Camera, FocalLengthConversions) {
  COrv7Camera camera;
  camera.Reset();
  // The focal length is 12.0015 divided by the tangent of half the field of view: half of 46
  // degrees is 23, the tangent is about 0.4245, and the result about 28.27.
  EXPECT_NEAR(camera.GetFocalLength(), 12.0015 / std::tan(23.0 * kCameraPi / 180.0), 1e-3);
  EXPECT_NEAR(camera.GetFocalLength(), 28.27f, 0.01f);
  camera.m_fFieldOfView = 0.0f;
  // The tangent of a zero angle would be the divisor here, so zero is defined to give zero in both
  // directions.
  EXPECT_EQ(camera.GetFocalLength(), 0.0f);
  EXPECT_EQ(FovToFocalLength(0.0f), 0.0f);
  EXPECT_EQ(FocalLengthToFov(0.0f), 0.0f);
  for (float fDegrees : {10.0f, 46.0f, 60.0f, 90.0f, 120.0f}) {
    // The free functions work in degrees, unlike the radians held in m_fFieldOfView.
    EXPECT_NEAR(FocalLengthToFov(FovToFocalLength(fDegrees)), fDegrees, 1e-3f) << fDegrees;
    EXPECT_FLOAT_EQ(FovToFocalLengthScaled(fDegrees), FovToFocalLength(fDegrees) * 0.84375f);
  }
  // The focal length follows an overridden field of view.
  FixedFovCamera wide;
  // Half of 90 degrees has a tangent of 1, which leaves 12.0015 itself; the stored field would
  // give another number.
  EXPECT_NEAR(wide.GetFocalLength(), 12.0015f, 1e-3f);
}

TEST(Camera, LocatorToViewMatrixReplacesBadValues) {
  // The limit goes by magnitude and includes 2^24 itself: 16777216 is already replaced, and so is
  // the negative value beyond it.
  const float kBad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        16777216.0f, -33554432.0f};
  for (float fBad : kBad) {
    // Puts the bad value in one of the nine rotation elements at a time, row n / 3 and column n %
    // 3. A single bad element discards the whole rotation, but the position survives and shows up
    // negated in row 3.
    for (int n = 0; n < 9; ++n) {
      zylib::CZyLocator l;
      l.m_mtxRotation.SetIdentity();
      (&l.m_mtxRotation.row[n / 3].x)[n % 3] = fBad;
      l.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
      const zylib::Matrix44 m = LocatorToViewMatrix(l);
      EXPECT_TRUE(IsIdentityRotation(m)) << fBad << " at " << n;
      EXPECT_FLOAT_EQ(m.At(3, 0), -1.0f);
      EXPECT_FLOAT_EQ(m.At(3, 2), -3.0f);
    }
    // The same values in a position component must give a zero translation, with the identity
    // rotation intact.
    for (int n = 0; n < 3; ++n) {
      zylib::CZyLocator l;
      l.m_mtxRotation.SetIdentity();
      (&l.m_vPosition.x)[n] = fBad;
      const zylib::Matrix44 m = LocatorToViewMatrix(l);
      EXPECT_TRUE(IsIdentityRotation(m));
      EXPECT_EQ(m.At(3, 0), 0.0f);
      EXPECT_EQ(m.At(3, 1), 0.0f);
      EXPECT_EQ(m.At(3, 2), 0.0f);
      EXPECT_EQ(m.At(3, 3), 1.0f);
    }
  }
  // Just below 2^24 is a value like any other: the row is normalised.
  zylib::CZyLocator l;
  l.m_mtxRotation.SetIdentity();
  l.m_mtxRotation.row[0].x = 16777215.0f;
  EXPECT_FLOAT_EQ(LocatorToViewMatrix(l).At(0, 0), 1.0f);
}

// This is the rotation a camera has between construction and Reset. Normalising a zero row would
// divide zero by zero, and a NaN would then spread through the matrix.
TEST(Camera, LocatorToViewMatrixOfAZeroRotationHasNoNaN) {
  const zylib::CZyLocator l;  // rows all zero
  const zylib::Matrix44 m = LocatorToViewMatrix(l);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_FALSE(std::isnan(m.At(r, c))) << r << c;
  }
  EXPECT_EQ(m.At(3, 3), 1.0f);
}

TEST(Camera, LocatorToViewMatrixOfASingularRotationFallsBackToIdentity) {
  // A zero row, two equal rows, rows in one plane: each has no inverse.
  const zylib::Vector4 kX{1, 0, 0, 0}, kY{0, 1, 0, 0}, kZero{0, 0, 0, 0}, kXY{1, 1, 0, 0};
  // These elements are finite and small, so the value check passes and the zero determinant alone
  // has to cause the fallback. In the third set the last row is the sum of the first two.
  const zylib::Vector4 kRows[][3] = {{kX, kY, kZero}, {kX, kX, {0, 0, 1, 0}}, {kX, kY, kXY}, {kZero, kZero, kZero}};
  for (const auto& rows : kRows) {
    zylib::CZyLocator l;
    for (int n = 0; n < 3; ++n) l.m_mtxRotation.row[n] = rows[n];
    l.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
    const zylib::Matrix44 m = LocatorToViewMatrix(l);
    EXPECT_TRUE(IsIdentityRotation(m));
    EXPECT_FLOAT_EQ(m.At(3, 0), -1.0f);
    EXPECT_FLOAT_EQ(m.At(3, 1), -2.0f);
    EXPECT_FLOAT_EQ(m.At(3, 2), -3.0f);
    EXPECT_EQ(m.At(3, 3), 1.0f);
  }
  // A proper rotation is kept: a quarter turn about y.
  zylib::CZyLocator l;
  l.m_mtxRotation.row[0] = {0, 0, -1, 0};
  l.m_mtxRotation.row[1] = {0, 1, 0, 0};
  l.m_mtxRotation.row[2] = {1, 0, 0, 0};
  // The determinant is 1 here, so the fallback must not be taken.
  EXPECT_FALSE(IsIdentityRotation(LocatorToViewMatrix(l)));
}

TEST(Camera, ViewMatrixPlacesThePoseAtTheAnchor) {
  CameraView view;
  view.Reset();
  view.m_vAnchor = {10.0f, 0.0f, 0.0f, 1.0f};
  view.m_locator.m_vPosition = {0.0f, 5.0f, 0.0f, 1.0f};
  // The world position is anchor plus local position: (10, 0, 0) and (0, 5, 0) give (10, 5, 0).
  // Its w is set to 1, where adding both w values would give 2.
  const zylib::Vector4 world = view.GetWorldPosition();
  EXPECT_EQ(world.x, 10.0f);
  EXPECT_EQ(world.y, 5.0f);
  EXPECT_EQ(world.w, 1.0f);
  const zylib::Matrix44 m = view.GetViewMatrix();
  EXPECT_FLOAT_EQ(m.At(3, 0), -10.0f);
  EXPECT_FLOAT_EQ(m.At(3, 1), -5.0f);
  // The local matrix leaves the anchor out, so x goes from -10 to 0 while y stays -5.
  const zylib::Matrix44 local = view.GetLocalViewMatrix();
  EXPECT_FLOAT_EQ(local.At(3, 0), 0.0f);
  EXPECT_FLOAT_EQ(local.At(3, 1), -5.0f);

  COrv7Camera camera;
  camera.Reset();
  camera.m_vAnchor = view.m_vAnchor;
  camera.m_locator.m_vPosition = view.m_locator.m_vPosition;
  const zylib::Matrix44 c = camera.GetViewMatrix();
  // Compared bit for bit: the camera and the view must reach the same floats, not merely close
  // ones.
  EXPECT_EQ(std::memcmp(&c, &m, sizeof(m)), 0);
}

TEST(Camera, ProjectionMatrix) {
  COrv7CameraSet& set = COrv7CameraSet::GetInstance();
  // The set is one shared instance, so the three fields changed below are restored from this copy.
  const COrv7CameraSet saved = set;
  set.m_afAspect[0] = 2.0f;
  set.m_fNear = 1.0f;
  set.m_fFar = 101.0f;
  CameraView view;
  view.m_fFieldOfView = kCameraPi * 0.5f;
  zylib::Matrix44 m = view.GetProjectionMatrix();
  // At 90 degrees the vertical scale is 1 / tan(45 degrees) = 1, and the aspect of 2 halves the
  // horizontal one.
  EXPECT_NEAR(m.At(0, 0), 0.5f, 1e-6f);
  EXPECT_NEAR(m.At(1, 1), 1.0f, 1e-6f);
  // The depth terms are -far / (far - near) and that times near; with near at 1 both come to -101
  // / 100.
  EXPECT_FLOAT_EQ(m.At(2, 2), -101.0f / 100.0f);
  EXPECT_FLOAT_EQ(m.At(3, 2), -101.0f / 100.0f);
  EXPECT_EQ(m.At(2, 3), -1.0f);
  EXPECT_EQ(m.At(3, 3), 0.0f);

  // A zero angle would make the scale infinite, so both scales become 0 instead.
  view.m_fFieldOfView = 0.0f;
  m = view.GetProjectionMatrix();
  EXPECT_EQ(m.At(0, 0), 0.0f);
  EXPECT_EQ(m.At(1, 1), 0.0f);

  // A NaN or infinite field of view projects at the default 46 degrees.
  view.m_fFieldOfView = kDefaultCameraFov;
  const zylib::Matrix44 def = view.GetProjectionMatrix();
  for (float fBad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity()}) {
    view.m_fFieldOfView = fBad;
    m = view.GetProjectionMatrix();
    EXPECT_EQ(std::memcmp(&m, &def, sizeof(m)), 0) << fBad;
  }

  // Far equal to near: the depth terms are 0.
  set.m_fFar = set.m_fNear;
  view.m_fFieldOfView = 1.0f;
  m = view.GetProjectionMatrix();
  EXPECT_EQ(m.At(2, 2), 0.0f);
  EXPECT_EQ(m.At(3, 2), 0.0f);
  EXPECT_EQ(m.At(2, 3), -1.0f);
  // The checks above are EXPECT, which carry on after a failure, so this restore is reached even
  // then.
  set.m_afAspect[0] = saved.m_afAspect[0];
  set.m_fNear = saved.m_fNear;
  set.m_fFar = saved.m_fFar;
}

TEST(Camera, EulerAngles) {
  CameraView view;
  view.Reset();
  zylib::Vector4 e = view.GetEulerAngles();
  EXPECT_EQ(e.x, 0.0f);
  EXPECT_EQ(e.y, 0.0f);
  EXPECT_EQ(e.z, 0.0f);
  // Forward straight up.
  view.m_locator.m_mtxRotation.row[1] = {0.0f, 0.0f, -1.0f, 0.0f};
  view.m_locator.m_mtxRotation.row[2] = {0.0f, 1.0f, 0.0f, 0.0f};
  // The forward direction here is row 2 as stored, and looking up gives a negative pitch. With x
  // and z of that row both 0 there is no heading, and yaw must come out as 0.
  e = view.GetEulerAngles();
  EXPECT_FLOAT_EQ(e.x, -kCameraPi * 0.5f);
  EXPECT_EQ(e.y, 0.0f);
  EXPECT_EQ(e.w, 0.0f);
  // Forward along +x: yaw a quarter turn.
  view.Reset();
  view.m_locator.m_mtxRotation.row[0] = {0.0f, 0.0f, -1.0f, 0.0f};
  view.m_locator.m_mtxRotation.row[2] = {1.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_FLOAT_EQ(view.GetEulerAngles().y, kCameraPi * 0.5f);
}

TEST(CameraView, DefaultsResetAndCopy) {
  CameraView view;
  EXPECT_EQ(alignof(CameraView), 16u);
  // Before Reset the view has no field of view at all; Reset brings in the 46 degrees.
  EXPECT_EQ(view.GetFieldOfView(), 0.0f);
  EXPECT_EQ(view.m_locator.m_mtxRotation.row[0].x, 0.0f);
  EXPECT_EQ(view.m_vAnchor.w, 1.0f);
  EXPECT_FLOAT_EQ(view.m_lens.afValue[0], 2.4f);
  EXPECT_FLOAT_EQ(view.m_lens.afValue[3], 1.6f);
  EXPECT_EQ(view.GetForward().w, 0.0f);

  view.m_vAnchor = {1.0f, 2.0f, 3.0f, 0.5f};
  view.m_vTarget = {4.0f, 4.0f, 4.0f, 1.0f};
  view.m_fFocalLength = 30.0f;
  view.m_flags.fTimeScale = 0.25f;
  view.m_flags.bTimeScale = 1;
  view.Reset();
  EXPECT_FLOAT_EQ(view.GetFieldOfView(), 0.8028514f);
  EXPECT_EQ(view.GetRotation().row[1].y, 1.0f);
  EXPECT_EQ(view.m_vAnchor.x, 0.0f);
  EXPECT_EQ(view.m_vAnchor.w, 0.5f);
  // The view returns its stored focal length and does not derive one from the field of view, so
  // after Reset it is 0 even though the angle is 46 degrees.
  EXPECT_EQ(view.GetFocalLength(), 0.0f);
  EXPECT_EQ(view.m_vTarget.x, 4.0f);

  CameraView copy;
  copy = view;
  // The time-scale pair, which Reset leaves alone, must also travel with both assignment and copy
  // construction.
  EXPECT_EQ(copy.m_flags.bTimeScale, 1);
  EXPECT_EQ(copy.m_flags.fTimeScale, 0.25f);
  EXPECT_EQ(copy.GetRotation().row[2].z, 1.0f);
  const CameraView constructed(view);
  EXPECT_EQ(constructed.m_flags.bTimeScale, 1);
}

TEST(CameraView, FromCameraTakesEveryField) {
  COrv7Camera camera;
  camera.Reset();
  camera.m_locator.m_vPosition = {1.0f, 2.0f, 3.0f, 1.0f};
  camera.m_vAnchor = {10.0f, 20.0f, 30.0f, 1.0f};
  camera.m_vTarget = {5.0f, 6.0f, 7.0f, 1.0f};
  camera.m_lens.nEnable = 1;
  camera.m_lens.afValue[2] = 9.0f;
  camera.m_flags.fTimeScale = 0.5f;
  camera.m_flags.bTimeScale = 1;
  CameraView view;
  // A stale value, which FromCamera must overwrite with the focal length derived from the camera's
  // angle.
  view.m_fFocalLength = 99.0f;
  view.FromCamera(camera);
  // 10 + 1 and, for z, 30 + 3: anchor and position both have to arrive for the sums to be right.
  EXPECT_EQ(view.GetWorldPosition().x, 11.0f);
  EXPECT_EQ(view.GetWorldPosition().z, 33.0f);
  EXPECT_EQ(view.m_vTarget.y, 6.0f);
  EXPECT_EQ(view.m_lens.nEnable, 1);
  EXPECT_EQ(view.m_lens.afValue[2], 9.0f);
  EXPECT_EQ(view.m_flags.bTimeScale, 1);
  EXPECT_FLOAT_EQ(view.GetFieldOfView(), 0.8028514f);
  EXPECT_NEAR(view.GetFocalLength(), 28.27f, 0.01f);
  EXPECT_EQ(view.GetRotation().row[0].x, 1.0f);
}
