// The draw walks' culling context against a perspective view looking down -z.
#include <gtest/gtest.h>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/ModelCulling.h"

namespace {

using QX::Model::CullingContext;

class ModelCullingTest : public ::testing::Test {
protected:
  void SetUp() override {
    QxMatrixInitStack(m_aStack, 16);
    QX::QxMatrixIdentity();
    QX::QxMatrix view;
    D3DXMatrixIdentity(&view);
    QX::QxViewStateSetView(view);
    QxMatrixSetPerspectiveRad(1.5707964f, 1.0f, 1.0f, 1000.0f);  // 90 degrees
  }
  alignas(16) float m_aStack[16][16] = {};
};

TEST_F(ModelCullingTest, SpheresBehindTheNearPlaneOrBesideTheViewAreCulled) {
  const struct {
    float x, y, z, r;
    bool visible;
  } cases[] = {
      {0, 0, -10, 1, true},    // ahead
      {0, 0, 10, 1, false},    // behind the near plane by more than the radius
      {0, 0, -0.5f, 1, true},  // behind the near plane by less than the radius
      {-30, 0, -10, 1, false}, // far left
      {0, 30, -10, 1, false},  // far above
      {-10.5f, 0, -10, 1, true},  // touching the left plane
  };
  for (const auto& c : cases) {
    CullingContext ctx;
    ctx.Init();
    const float centre[3] = {c.x, c.y, c.z};
    EXPECT_EQ(ctx.IsVisible(centre, c.r), c.visible) << c.x << " " << c.y << " " << c.z;
  }
}

TEST_F(ModelCullingTest, PlanesFollowTheCurrentMatrixOnlyWhenMarkedChanged) {
  CullingContext ctx;
  ctx.Init();
  const float centre[3] = {0, 0, 0};
  QX::QxMatrixTranslate(0, 0, -10);  // the model sits ahead of the camera
  EXPECT_TRUE(ctx.IsVisible(centre, 1));
  QX::QxMatrixIdentity();
  EXPECT_TRUE(ctx.IsVisible(centre, 0.5f));  // cached planes
  ctx.MatrixChanged();
  EXPECT_FALSE(ctx.IsVisible(centre, 0.5f));  // the origin is behind the near plane
  CullingContext off;
  EXPECT_TRUE(off.IsVisible(centre, 0.0f));
}

}  // namespace
