// The camera set: depth ranges, the reversed-depth projections the render pass builds, the view
// maths, the matrices of a frame and the culling frustums.
#include "render/CameraSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/CameraFrustums.h"
#include "render/RenderPass.h"

namespace {

// The global set is the engine's; each test puts back what it changed.
class CameraSetTest : public ::testing::Test {
protected:
  void SetUp() override { saved = COrv7CameraSet::GetInstance(); }
  void TearDown() override {
    COrv7CameraSet::GetInstance() = saved;
    COrv7CameraSet::GetInstance().m_pViewProjection = &COrv7CameraSet::GetInstance().m_mtxViewProjection;
  }
  static COrv7CameraSet& Set() { return COrv7CameraSet::GetInstance(); }
  // A point through a matrix (row vectors), divided by w.
  static zylib::Vector4 Project(const zylib::Matrix44& m, float x, float y, float z) {
    zylib::Vector4 v = {x, y, z, 1.0f};
    m.TransformVector4(&v);
    return {v.x / v.w, v.y / v.w, v.z / v.w, v.w};
  }
  COrv7CameraSet saved;
};

TEST_F(CameraSetTest, DefaultsAreTheLensAndDepthRangeOfEveryCamera) {
  const COrv7CameraSet set;
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) {
    EXPECT_FLOAT_EQ(set.m_afFieldOfView[n], 0.8028514f);
    EXPECT_FLOAT_EQ(set.m_afAspect[n], 16.0f / 9.0f);
    EXPECT_FLOAT_EQ(set.m_afNear[n], 0.1f);
    EXPECT_FLOAT_EQ(set.m_afFar[n], 24000.0f);
  }
}

TEST_F(CameraSetTest, ANearOfATenthOnCameraZeroFollowsTheDisplayAspect) {
  const struct {
    float fAspect, fNear;
    int32_t nCamera;
    float fWant;
  } kCases[] = {
      {16.0f / 9.0f, 0.1f, 0, 0.1f},   {21.0f / 9.0f, 0.1f, 0, 0.038f}, {48.0f / 9.0f, 0.1f, 0, 0.038f},
      {6.0f, 0.1f, 0, 0.025f},         {4.0f / 3.0f, 0.1f, 0, 0.1f},    {21.0f / 9.0f, 0.2f, 0, 0.2f},
      {21.0f / 9.0f, 0.1f, 3, 0.1f},   {6.0f, 0.1f, 1, 0.1f},
  };
  for (const auto& c : kCases) {
    COrv7CameraSet set;
    set.SetAspect(c.fAspect);
    // The camera's own aspect does not count, only the display's.
    set.SetLens(0.8f, 1.0f, c.nCamera);
    set.SetDepthRange(c.fNear, 5000.0f, c.nCamera);
    EXPECT_FLOAT_EQ(set.m_afNear[c.nCamera], c.fWant) << c.fAspect << " camera " << c.nCamera;
    EXPECT_FLOAT_EQ(set.m_afFar[c.nCamera], 5000.0f);
  }
  COrv7CameraSet set;
  set.SetDepthRange(0.1f, 1.0f, 5);  // no such camera: nothing changes
  set.SetDepthRange(0.1f, 1.0f, -1);
  EXPECT_FLOAT_EQ(set.m_afFar[4], 24000.0f);
}

// The render pass's projections: camera 0's reversed-depth projection maps the near plane to
// depth 1 and the far plane to 0, its standard-depth form the other way round.
TEST_F(CameraSetTest, ReversedDepthMapsTheNearPlaneToOneAndTheFarPlaneToZero) {
  COrv7CameraSet& set = Set();
  set.SetLens(0.8028514f, 16.0f / 9.0f, 0);
  set.m_afNear[0] = 0.5f;
  set.m_afFar[0] = 1000.0f;
  COrv7RenderPass::BuildCameraProjections();
  const COrv7CameraSet::SCameraRecord& c = set.m_aCameras[0];
  EXPECT_NEAR(Project(c.mtxReversedProjection, 0.0f, 0.0f, -0.5f).z, 1.0f, 1e-5f);
  EXPECT_NEAR(Project(c.mtxReversedProjection, 0.0f, 0.0f, -1000.0f).z, 0.0f, 1e-5f);
  EXPECT_NEAR(Project(c.mtxProjection, 0.0f, 0.0f, -0.5f).z, 0.0f, 1e-5f);
  EXPECT_NEAR(Project(c.mtxProjection, 0.0f, 0.0f, -1000.0f).z, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(c.mtxReversedProjection.At(1, 1), 1.0f / std::tan(0.8028514f * 0.5f));
  // Camera 3 takes camera 0's projections; camera 1 builds its own from its lens.
  set.SetLens(0.3f, 1.0f, 1);
  set.UpdateMatrices();
  EXPECT_EQ(std::memcmp(&set.m_aCameras[3].mtxReversedProjection, &c.mtxReversedProjection, 64), 0);
  EXPECT_FLOAT_EQ(set.m_aCameras[1].mtxProjection.At(1, 1), 1.0f / std::tan(0.15f));
  EXPECT_NEAR(Project(set.m_aCameras[1].mtxReversedProjection, 0.0f, 0.0f, -0.1f).z, 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(set.m_fProjectionScale, c.mtxReversedProjection.At(1, 1));
}

TEST_F(CameraSetTest, TheLookAtViewFollowsPositionAndDirectionAndDegenerateInputGivesIdentity) {
  COrv7CameraSet set;
  set.m_aCameras[0].vPosition = {10.0f, 20.0f, 30.0f, 1.0f};
  set.m_aCameras[0].vDirection = {0.0f, 0.0f, 2.0f, 0.0f};
  zylib::Matrix44 view;
  set.BuildViewMatrix(&view, 0);
  // A point 5 ahead lies on the view's negative Z axis, 5 away.
  const zylib::Vector4 p = Project(view, 10.0f, 20.0f, 35.0f);
  EXPECT_NEAR(p.x, 0.0f, 1e-5f);
  EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  EXPECT_NEAR(p.z, -5.0f, 1e-5f);
  set.SetViewMatrix(view, 0);
  EXPECT_FLOAT_EQ(set.m_aCameras[0].vUp.y, 1.0f);
  for (const zylib::Vector4 d : {zylib::Vector4{0.0f, 0.0f, 0.005f, 0.0f}, zylib::Vector4{0.0f, 3.0f, 0.0f, 0.0f}}) {
    set.m_aCameras[0].vDirection = d;  // too short; along the up vector
    set.BuildViewMatrix(&view, 0);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_EQ(view.At(r, k), r == k ? 1.0f : 0.0f);
  }
}

TEST_F(CameraSetTest, UpdateMatricesGivesTheViewProjectionInversesAndTheCurrentCamera) {
  COrv7CameraSet& set = Set();
  set.m_aCameras[0].vPosition = {100.0f, 50.0f, -20.0f, 1.0f};
  set.m_aCameras[0].vDirection = {1.0f, 0.0f, 0.0f, 0.0f};
  zylib::Matrix44 view;
  set.BuildViewMatrix(&view, 0);
  set.SetViewMatrix(view, 0);
  COrv7RenderPass::BuildCameraProjections();
  set.UpdateMatrices();
  const COrv7CameraSet::SCameraRecord& c = set.m_aCameras[0];
  zylib::Matrix44 want;
  want.Multiply(c.mtxReversedProjection, c.mtxView);
  EXPECT_EQ(std::memcmp(&c.mtxViewProjection, &want, 64), 0);
  want.Multiply(c.mtxProjection, c.mtxView);
  EXPECT_EQ(std::memcmp(&set.m_mtxViewProjection, &want, 64), 0);
  EXPECT_EQ(set.m_pViewProjection, &set.m_mtxViewProjection);
  // The inverse view puts the camera back at its position; its rows are the world rotation.
  EXPECT_NEAR(c.mtxInverseView.At(3, 0), 100.0f, 1e-3f);
  EXPECT_NEAR(c.mtxInverseView.At(3, 2), -20.0f, 1e-3f);
  EXPECT_NEAR(c.mtxWorldRotation.row[2].x, -1.0f, 1e-5f);
  EXPECT_NEAR(set.m_vCameraPosition.x, 100.0f, 1e-5f);
  EXPECT_NEAR(set.m_mtxCamera.At(3, 1), 50.0f, 1e-3f);
  // Looking along +X: heading of the back axis (-X) is -90 degrees, no roll.
  EXPECT_NEAR(set.m_fHeading, -1.5707964f, 1e-5f);
  EXPECT_NEAR(set.m_fRoll, 0.0f, 1e-6f);
  zylib::Matrix44 back = c.mtxInverseProjection;
  back.PreMultiply(c.mtxReversedProjection);
  EXPECT_NEAR(back.At(2, 2), 1.0f, 1e-4f);
  // A singular view stays as it is.
  set.SetViewMatrix(zylib::Matrix44{}, 2);
  set.UpdateMatrices();
  EXPECT_EQ(set.m_aCameras[2].mtxInverseView.At(0, 0), 0.0f);
}

// A sphere centred on a plane is inside whatever its radius; one farther outside a plane than
// its radius is culled. Camera 0 at the origin looks down -Z, 90 degrees high, aspect 2.
TEST_F(CameraSetTest, TheSphereTestRunsFromOneTable) {
  COrv7CameraSet set;
  set.SetAspect(2.0f);
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) set.SetDepthRange(1.0f, 100.0f, n);
  set.SetLens(1.5707964f, 2.0f, 0);
  ComputeCameraFrustums(set);
  const float s = 0.70710677f;  // distance of (0, y, -10) outside the top plane: (y - 10) s
  const struct {
    float afSphere[4];
    bool bVisible;
  } kCases[] = {
      {{0.0f, 0.0f, -50.0f, 0.0f}, true},      {{0.0f, 10.0f, -10.0f, 0.0f}, true},  // on the top plane
      {{0.0f, 10.0f, -10.0f, 1000.0f}, true},  {{0.0f, 12.0f, -10.0f, 2.0f * s - 0.01f}, false},
      {{0.0f, 12.0f, -10.0f, 2.0f * s + 0.01f}, true}, {{0.0f, 0.0f, 10.0f, 1.0f}, false},  // behind
      {{0.0f, 0.0f, -150.0f, 10.0f}, false},   {{0.0f, 0.0f, -105.0f, 10.0f}, true},   // past the far plane
      {{-30.0f, 0.0f, -10.0f, 4.0f}, false},   {{-30.0f, 0.0f, -10.0f, 5.0f}, true},   // left plane x = -2 |z|
  };
  Frustum f;
  std::memcpy(f.afPlane, set.m_aafFrustum[0], sizeof(f.afPlane));
  for (const auto& c : kCases) {
    EXPECT_EQ(TestSphereInFrustum(set, c.afSphere, 0) != 0, c.bVisible)
        << c.afSphere[0] << " " << c.afSphere[1] << " " << c.afSphere[2] << " r " << c.afSphere[3];
    EXPECT_EQ(TestSphereInFrustum(f, c.afSphere) != 0, c.bVisible);
  }
  EXPECT_EQ(TestSphereInFrustum(set, kCases[0].afSphere, 5), 0);
  f.Clear();
  EXPECT_NE(TestSphereInFrustum(f, kCases[5].afSphere), 0) << "a cleared frustum keeps everything";
  ClearFrustums(set);
  EXPECT_NE(TestSphereInFrustum(set, kCases[5].afSphere, 0), 0);
}

// On a 4:3 display the culling frustum is as wide as a 16:9 view: 0.8028 x 4/3 vertically,
// while the render projection keeps 0.8028.
TEST_F(CameraSetTest, ANarrowDisplayWidensTheCullingFrustumButNotTheProjection) {
  COrv7CameraSet& set = Set();
  const float fAspect = 4.0f / 3.0f;
  set.SetAspect(fAspect);
  for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) set.m_aCameras[n].mtxView.SetIdentity();
  COrv7RenderPass::BuildCameraProjections();
  ComputeCameraFrustums(set);
  // The top plane (w - y) of a camera looking down -Z: its normal tilts by half the angle.
  const float* top = set.m_aafFrustum[0][2];
  const float fHalf = std::atan2(-top[2], -top[1]);
  EXPECT_NEAR(2.0f * fHalf, 0.8028514f * fAspect, 1e-4f);
  EXPECT_FLOAT_EQ(set.m_aCameras[0].mtxReversedProjection.At(1, 1), 1.0f / std::tan(0.8028514f * 0.5f));
  // At 16:9 and wider nothing is widened.
  set.SetAspect(16.0f / 9.0f);
  ComputeCameraFrustums(set);
  const float* wide = set.m_aafFrustum[0][2];
  EXPECT_NEAR(2.0f * std::atan2(-wide[2], -wide[1]), 0.8028514f, 1e-4f);
}

TEST_F(CameraSetTest, TheWorldOffsetMovesCamerasZeroAndOne) {
  COrv7CameraSet set;
  set.m_vOrigin = {1.0f, 2.0f, 3.0f, 1.0f};
  set.ApplyWorldOffset();
  EXPECT_FLOAT_EQ(set.m_aCameras[0].vPosition.z, 3.0f);
  EXPECT_FLOAT_EQ(set.m_aCameras[1].vPosition.x, 1.0f);
  EXPECT_FLOAT_EQ(set.m_aCameras[2].vPosition.x, 0.0f);
}

}  // namespace
