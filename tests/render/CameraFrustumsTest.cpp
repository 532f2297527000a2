#include "render/CameraFrustums.h"

#include <gtest/gtest.h>

#include "render/RenderTexturePool.h"

namespace {

TEST(CameraFrustums, PlanesComeFromTheCombinedMatrixAndZeroKeepsAll) {
  COrv7CameraSet set;
  // Camera 0: identity (the clip box -1..1 on every axis); camera 1: all zero.
  zylib::Matrix44 id;
  id.SetIdentity();
  ExtractFrustumPlanes(set.m_aafFrustum[0], id);
  ExtractFrustumPlanes(set.m_aafFrustum[1], zylib::Matrix44{});
  const struct {
    float s[4];
    bool bInside;
  } kCases[] = {
      {{0.0f, 0.0f, 0.5f, 0.1f}, true},   {{1.05f, 0.0f, 0.5f, 0.1f}, true},  // overlaps the right plane
      {{1.2f, 0.0f, 0.5f, 0.1f}, false},  {{0.0f, -1.5f, 0.5f, 0.1f}, false},
      {{0.0f, 0.0f, -1.5f, 0.1f}, false}, {{0.0f, 0.0f, 1.5f, 0.1f}, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TestSphereInFrustum(set, c.s, 0) != 0, c.bInside) << c.s[0] << " " << c.s[1] << " " << c.s[2];
    EXPECT_NE(TestSphereInFrustum(set, c.s, 1), 0);
  }
  // Unit normals, inwards: the first plane (w - x) of the identity is (-1, 0, 0, 1), the
  // second (w + x) (1, 0, 0, 1).
  EXPECT_FLOAT_EQ(set.m_aafFrustum[0][0][0], -1.0f);
  EXPECT_FLOAT_EQ(set.m_aafFrustum[0][1][0], 1.0f);
  EXPECT_FLOAT_EQ(set.m_aafFrustum[0][0][3], 1.0f);
}

}  // namespace
