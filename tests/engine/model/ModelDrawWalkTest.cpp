// The Qxd20 pass walk: the model's sphere, hidden and never-culled groups, and the two requests
// a submesh queues through the dual-request hook under draw flag 0x40000.
#include <gtest/gtest.h>

#include <vector>

#include "core/math/QxMath.h"
#include "core/math/QxViewState.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/ModelDrawRequests.h"
#include "engine/model/ModelImages.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/system/RenderContext.h"

namespace {

using namespace QX::Model;

struct Hooked {
  QX::Draw::IRequestBase* pFirst;
  QX::Draw::IRequestBase* pSecond;
  float fDepth;
};
std::vector<Hooked> g_hooked;
// The callback is a plain function with no context argument, so it records into a global list. It
// does not execute the requests, which is why the tests can inspect them after Draw.
void Hook(QX::Draw::IRequestBase* a, QX::Draw::IRequestBase* b, float fDepth) { g_hooked.push_back({a, b, fDepth}); }

class ModelDrawWalkTest : public modeltest::ModelTest {
protected:
  // Identity view and model matrices with a 90 degree field of view, near 1 and far 1000, make
  // positions easy to judge: the camera looks down negative z, and at depth 10 the visible half
  // width is 10.
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(QxModelInitialize(0x40000, 4), 1);
    QX::QxMatrix view;
    D3DXMatrixIdentity(&view);
    QX::QxViewStateSetView(view);
    QxMatrixSetPerspectiveRad(1.5707964f, 1.0f, 1.0f, 1000.0f);
    QX::QxMatrixIdentity();
    g_hooked.clear();
    QxModelSetOrderCallback(&Hook);
    QxModelSetDrawFlags(0x40000);
  }
  // The hook goes first so that nothing more is recorded. The release result is ignored because
  // one test has already released the id.
  void TearDown() override {
    QxModelSetOrderCallback(nullptr);
    QxModelRelease(m_nId);
    ModelTest::TearDown();
  }
  // The test image with its model sphere and group 1 (sphere, flags) placed.
  IModelInfo* Load(const float* pModelSphere, const float* pGroupSphere, uint16_t nGroupFlags) {
    // The model is created in place (flags 5), so m_image must stay untouched until the release; a
    // second Load needs the first model released.
    m_image = modelimages::Qxd20();
    for (int i = 0; i < 4; ++i) modelimages::PutF(m_image, 32 + 4 * i, pModelSphere[i]);
    // Group 1 starts at 96, after the 48-byte header and the 48 bytes of group 0; its sphere comes
    // first and its flags lie at 38.
    for (int i = 0; i < 4; ++i) modelimages::PutF(m_image, 96 + 4 * i, pGroupSphere[i]);
    modelimages::Put16(m_image, 96 + 38, nGroupFlags);
    EXPECT_EQ(QxModelCreate(m_image.data(), m_image.size(), m_nId, 5), 1);
    IModelInfo* p = nullptr;
    return QxModelGetModule()->Find(m_nId, &p) == 0 ? p : nullptr;
  }
  std::vector<uint8_t> m_image;
  uint32_t m_nId = 77;
};

TEST_F(ModelDrawWalkTest, AModelSphereBehindTheNearPlaneQueuesNothing) {
  // The sphere covers z 15 to 25, behind the camera. The group itself is in view and has the
  // never-culled flag 0x0010, so the model sphere alone must stop the walk.
  const float behind[4] = {0, 0, 20, 5}, group[4] = {0, 0, -10, 1};
  IModelInfo* p = Load(behind, group, 0x0010);
  ASSERT_NE(p, nullptr);
  p->Draw(0);
  EXPECT_TRUE(g_hooked.empty());
}

TEST_F(ModelDrawWalkTest, ANeverCulledGroupOutsideTheFrustumIsDrawn) {
  // At depth 10 a centre at x = 500 with radius 1 is far outside, while the radius of 1000 keeps
  // the whole model from being rejected first.
  const float model[4] = {0, 0, -10, 1000}, outside[4] = {500, 0, -10, 1};
  for (uint16_t nFlags : {uint16_t{0x0000}, uint16_t{0x0010}}) {
    SCOPED_TRACE(nFlags);
    g_hooked.clear();
    IModelInfo* p = Load(model, outside, nFlags);
    ASSERT_NE(p, nullptr);
    p->Draw(0);
    // Group 0 is hidden; group 1 has one submesh.
    EXPECT_EQ(g_hooked.size(), nFlags ? 1u : 0u);
    QxModelRelease(m_nId);
  }
}

TEST_F(ModelDrawWalkTest, DrawFlagTwoRequestsGoesToTheHookWithTheDepth) {
  const float model[4] = {0, 0, -10, 1000}, group[4] = {0, 0, -10, 1};
  IModelInfo* p = Load(model, group, 0x0000);
  ASSERT_NE(p, nullptr);
  p->Draw(0);
  // Submesh 2 has a material in pass 0 alone, so the visible group makes a single hook call.
  ASSERT_EQ(g_hooked.size(), 1u);
  ASSERT_NE(g_hooked[0].pFirst, nullptr);
  ASSERT_NE(g_hooked[0].pSecond, nullptr);
  EXPECT_NE(g_hooked[0].pFirst, g_hooked[0].pSecond);
  auto* r = dynamic_cast<RequestQxd20DrawRigid*>(g_hooked[0].pFirst);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_nDrawFlags, 0x40000u);
  EXPECT_EQ(r->m_nShaderId, 0x10000010u);
  EXPECT_EQ(r->m_nApplyValue, 0);
  // Group 1's sort centre (0, 0, 0) and bias 0 under the identity view.
  EXPECT_FLOAT_EQ(g_hooked[0].fDepth, 0.0f);
}

}  // namespace

namespace {

// The game's values of the constants a model's shader uses reach the device when the model's
// draw runs, frame after frame.
TEST_F(ModelDrawWalkTest, TheRegistrysValuesReachTheDeviceWithEveryModelDraw) {
  std::vector<qsxr::Shader> shaders;
  std::string error;
  ASSERT_TRUE(qsxr::ParseDescription("shader 0x10000010\n"
                                     "vertex ORV_vDirCol1 vector 2 = 1 1 1 1\n"
                                     "pixel ORV_vFogColor vector 1 = 0.5 0.6 0.7 1\n",
                                     &shaders, &error))
      << error;
  const std::vector<uint8_t> pack = qsxr::BuildPack(shaders);
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 1);
  ASSERT_EQ(QxShaderAddPackToApplyTable(pack.data(), pack.size()), 1);
  QxShaderLinkApplyTable();
  // Without the hook and the draw flag the requests take the ordinary path and reach the device.
  QxModelSetOrderCallback(nullptr);
  QxModelSetDrawFlags(0);
  const float model[4] = {0, 0, -10, 1000}, group[4] = {0, 0, -10, 1};
  IModelInfo* p = Load(model, group, 0x0000);
  ASSERT_NE(p, nullptr);
  IDirect3DDevice9* d = QX::System::DeviceState::Get().GetDevice();
  // Two frames with different values, neither equal to the pack's defaults, so a constant uploaded
  // once or left at its default fails. Both values are exact in binary, so plain equality holds.
  for (float f : {0.25f, 0.75f}) {
    SCOPED_TRACE(f);
    const float light[4] = {f, f, f, 1}, fog[4] = {0, f, 0, 1};
    ASSERT_EQ(QxShaderSetConstantByName("ORV_vDirCol1", light, 0), 1);
    ASSERT_EQ(QxShaderSetConstantByName("ORV_vFogColor", fog, 0), 1);
    d3d9sim::ClearCalls();
    QxDrawBeginScene();
    p->Draw(0);
    QxDrawEndScene();
    QxSystemPresent();
    QxDrawWaitIdle();
    ASSERT_EQ(d3d9sim::CountCalls("DrawIndexedPrimitive"), 1u);
    EXPECT_EQ(d3d9sim::VertexConstant(d, 2)[0], f);
    EXPECT_EQ(d3d9sim::PixelConstant(d, 1)[1], f);
  }
}

}  // namespace
