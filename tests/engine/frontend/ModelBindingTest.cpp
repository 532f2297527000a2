// Binding of Qxd20 texture references and material shaders, the draw dispatch into the orders,
// view depths, matrix palettes, normal matrices and the device-loss trackers, over the engine.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/QxViewState.h"
#include "d3d9/d3dx9math.h"
#include "engine/draw/DeviceLostAware.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/frontend/Qxd20Records.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/OrderProbe.h"
#include "engine/frontend/Qxd20Builder.h"

namespace {

using namespace QX::Model;
using modeltest::ModelTest;

Qxd20TextureReference Ref(uint32_t nId) {
  Qxd20TextureReference r{};
  r.nId = nId;
  return r;
}

TEST_F(ModelTest, PackRangeIdTakesTheIdBaseAndUnbindingRestoresIt) {
  MakeTexture(0x20000105);
  const int32_t nRefs = Refs(0x20000105);
  // The id lies in the range from 0x20000000 to 0x30000000 that SetUp declares relocatable, so
  // binding adds the base: 0x20000005 + 0x100 = 0x20000105. TearDown puts the base back to 0.
  QxTextureSetIdBase(256);
  Qxd20TextureReference r = Ref(0x20000005);
  EXPECT_EQ(BindTextureReference(&r), QxTextureGetContext(0x20000105));
  EXPECT_EQ(r.nId, 0x20000105u);
  EXPECT_TRUE(r.nFlags & kQxd20Bound);
  EXPECT_EQ(Refs(0x20000105), nRefs + 1);
  // Bound: the same context again, no second reference.
  EXPECT_EQ(BindTextureReference(&r), QxTextureGetContext(0x20000105));
  EXPECT_EQ(Refs(0x20000105), nRefs + 1);
  UnbindTextureReference(&r);
  EXPECT_EQ(r.nId, 0x20000005u);
  EXPECT_EQ(r.nContext, 0u);
  EXPECT_FALSE(r.nFlags & kQxd20Bound);
  EXPECT_EQ(Refs(0x20000105), nRefs);
}

// An id such as 0x10 is resolved without keeping anything in the reference: no flag, no context,
// no count. That is why the same r can answer for 0x10 + 4 = 0x14 in the second half.
TEST_F(ModelTest, ThreadRelativeIdAnswersItsContextWithoutBinding) {
  MakeTexture(0x10);
  const int32_t nRefs = Refs(0x10);
  Qxd20TextureReference r = Ref(0x10);
  EXPECT_EQ(BindTextureReference(&r), QxTextureGetContext(0x10));
  EXPECT_FALSE(r.nFlags & kQxd20Bound);
  EXPECT_EQ(r.nContext, 0u);
  EXPECT_EQ(Refs(0x10), nRefs);
  MakeTexture(0x14);
  EXPECT_EQ(BindTextureReferenceWithOffset(&r, 4), QxTextureGetContext(0x14));
  EXPECT_FALSE(r.nFlags & kQxd20Bound);
}

TEST_F(ModelTest, MissingTextureBindsTheFallbackElseNothing) {
  Qxd20TextureReference r = Ref(0x10000123);
  EXPECT_EQ(BindTextureReference(&r), nullptr);
  EXPECT_FALSE(r.nFlags & kQxd20Bound);
  MakeTexture(kFallbackTextureId);
  // The failed bind left r unbound, so the same reference can be tried again once the fallback
  // exists. Its id stays the one asked for, not the fallback's.
  EXPECT_EQ(BindTextureReference(&r), QxTextureGetContext(kFallbackTextureId));
  EXPECT_TRUE(r.nFlags & kQxd20Bound);
  EXPECT_EQ(r.nId, 0x10000123u);
  UnbindTextureReference(&r);
}

TEST_F(ModelTest, MaterialShaderBindsAndCachesParametersByKey) {
  LoadMaterialShaders();
  qxd20test::Model m;
  m.materials[0].params = {{"MATERIAL_TINT", {1, 2, 3, 4}}, {"NO_SUCH_KEY", {0, 0, 0, 0}}, {"MATERIAL_GLOW", {5, 6, 7, 8}}};
  qxd20test::Built b = qxd20test::Build(m);
  // The names as relocation leaves them: from each record.
  auto* pMaterial = reinterpret_cast<Qxd20Material*>(b.bytes.data() + b.materialAt[0]);
  const size_t nBytes = b.bytes.size() - b.materialAt[0];
  // The builder writes a name as an offset from the start of the block; subtracting the record's
  // own offset makes it relative to the record. With a record at 200 and its name at 500, nName
  // becomes 300. A zero nName is left alone, and the bytes left shrink with each step so that the
  // walk stays bounded by the block's end.
  for (QxShaderMaterialParameter* r = FirstMaterialParameter(pMaterial, nBytes); r;) {
    const size_t nAt = static_cast<size_t>(reinterpret_cast<uint8_t*>(r) - b.bytes.data());
    if (r->nName) r->nName -= static_cast<uint32_t>(nAt);
    r = NextMaterialParameter(r, b.bytes.size() - nAt);
  }
  auto* pShader = BindMaterialShader(pMaterial, nBytes);
  ASSERT_NE(pShader, nullptr);
  EXPECT_EQ(pShader, QxShaderGetContext(0x10000010));
  EXPECT_TRUE(pMaterial->nFlags & kQxd20Bound);
  QxShaderMaterialParameter* r0 = FirstMaterialParameter(pMaterial, nBytes);
  QxShaderMaterialParameter* r1 = NextMaterialParameter(r0, nBytes);
  QxShaderMaterialParameter* r2 = NextMaterialParameter(r1, nBytes - r0->nNext);
  EXPECT_EQ(QX::Shader::ParameterFromHandle(r0->nParameter), QxShaderGetParameter(0x10000010, "vTint"));
  // No parameter in the shader pack declares this key, so the handle is 0 and
  // ApplyMaterialParameter passes over the record.
  EXPECT_EQ(r1->nParameter, 0u);
  EXPECT_EQ(QX::Shader::ParameterFromHandle(r2->nParameter), QxShaderGetParameter(0x10000010, "vGlow"));
  // Applying a record sets its parameter from the record's values; an unfed record is skipped.
  ApplyMaterialParameter(r0, nBytes);
  ApplyMaterialParameter(r1, nBytes);
  float* v = nullptr;
  QxShaderGetParameter(0x10000010, "vTint")->GetVectorStorage(&v);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[3], 4.0f);
  UnbindMaterialShader(pMaterial);
  EXPECT_FALSE(pMaterial->nFlags & kQxd20Bound);
  // An unknown shader binds the fallback.
  pMaterial->nShaderId = 0x10000099;
  EXPECT_EQ(BindMaterialShader(pMaterial, nBytes), QxShaderGetContext(0x10000000));
  UnbindMaterialShader(pMaterial);
}

// LoadMaterialShaders is not called here, so neither 0x10000010 nor the fallback 0x10000000 is
// registered.
TEST_F(ModelTest, NoShaderAndNoFallbackLeavesTheMaterialUnbound) {
  Qxd20Material m{};
  m.nShaderId = 0x10000010;
  EXPECT_EQ(BindMaterialShader(&m, sizeof(m)), nullptr);
  EXPECT_FALSE(m.nFlags & kQxd20Bound);
}

// Used as the model's order callback: it logs its own call as "2", then queues both requests at
// one depth, so the two letters S in the scene's log come from here.
void RecordTwoPass(QX::Draw::IRequestBase* a, QX::Draw::IRequestBase* b, float fDepth) {
  orderprobe::Log() += "2";
  QX::Draw::RequestManager::Get().PushSorted(a, fDepth);
  QX::Draw::RequestManager::Get().PushSorted(b, fDepth);
}

TEST_F(ModelTest, DrawOrderByDrawFlagsThenMaterialFlags) {
  struct Case {
    uint32_t nDrawFlags;
    uint16_t nMaterialFlags;
    char cOrder;
  };
  // Draw flags are tried before the material's: 0x0B alone gives N, but with 0x20 it gives O. With
  // no draw flags, bit 0x01 must be set to leave O: 0x08 stays O, while 0x01, 0x03 and 0x0B give
  // S, F and N.
  const Case cases[] = {
      {0x20, 0x01, 'O'},  {0x20, 0x0B, 'O'}, {0x20000, 0x00, 'F'}, {0x800, 0x00, 'S'}, {0, 0x00, 'O'},
      {0, 0x01, 'S'},     {0, 0x03, 'F'},    {0, 0x0B, 'N'},       {0, 0x08, 'O'},
  };
  for (const Case& c : cases) {
    QxModelSetDrawFlags(c.nDrawFlags);
    Qxd20Material m{};
    m.nFlags = c.nMaterialFlags;
    ModelDrawRecord rec{};
    // Flag 1 says that fDepth is already valid, so no position is needed; pPosition is null in
    // this record.
    rec.nFlags = 1;
    rec.fDepth = 3.0f;
    orderprobe::OpenScene();
    QueueModelDraw(&m, orderprobe::NewProbe(), nullptr, &rec);
    EXPECT_EQ(orderprobe::CloseScene(), std::string(1, c.cOrder))
        << "draw flags 0x" << std::hex << c.nDrawFlags << " material flags 0x" << c.nMaterialFlags;
  }
}

TEST_F(ModelTest, TwoRequestsGoThroughTheOrderCallback) {
  QxModelSetOrderCallback(RecordTwoPass);
  Qxd20Material m{};
  ModelDrawRecord rec{};
  rec.nFlags = 1;
  rec.fDepth = 2.0f;
  orderprobe::OpenScene();
  QueueModelDraw(&m, orderprobe::NewProbe(), orderprobe::NewProbe(), &rec);
  EXPECT_EQ(orderprobe::Log(), "2");
  EXPECT_EQ(orderprobe::CloseScene(), "SS");
  // TearDown does not clear the callback, so the test does.
  QxModelSetOrderCallback(nullptr);
}

TEST_F(ModelTest, DepthIsComputedOnceInViewSpace) {
  QX::QxMatrix view;
  D3DXMatrixIdentity(&view);
  view.m[3][2] = -10.0f;  // the camera 10 units back
  QX::QxViewStateSetView(view);
  const float afPosition[3] = {1.0f, 2.0f, 3.0f};
  ModelDrawRecord rec{};
  rec.nSecond = 0xABCD;
  rec.pPosition = afPosition;
  rec.fDepthBias = 0.5f;
  // View depth is 3 - 10 = -7, and the bias 0.5 brings it to -6.5. GetDepth stores that and sets
  // flag 1, so the later bias of 100 shows only through ComputeDepth, which gives 93.
  EXPECT_FLOAT_EQ(GetDepth(&rec), 0.5f + 3.0f - 10.0f);
  EXPECT_EQ(rec.nFlags, 1u);
  EXPECT_EQ(rec.nSecond, 0xABCDu);
  rec.fDepthBias = 100.0f;
  EXPECT_FLOAT_EQ(GetDepth(&rec), -6.5f);  // stored
  EXPECT_FLOAT_EQ(ComputeDepth(&rec), 100.0f - 7.0f);
  QX::QxMatrixIdentity();
  EXPECT_EQ(QX::QxMatrixCurrent()->m[3][2], 0.0f);  // the stack was popped
}

TEST_F(ModelTest, NormalMatrixIsTheInverseTransposeAndASingularMatrixStays) {
  D3DXMATRIX m;
  D3DXMatrixIdentity(&m);
  m.m[0][0] = 2.0f;
  m.m[1][1] = 4.0f;
  m.m[2][2] = 8.0f;
  // An element off the diagonal tells the transpose from the plain inverse: the inverse has -0.125
  // at [0][1], so the normal matrix must have it at [1][0]. The translation 7 in row 3 is to pass
  // through unchanged.
  m.m[0][1] = 1.0f;
  m.m[3][0] = 7.0f;
  *QX::QxMatrixCurrent() = m;
  NormalMatrixOfCurrent();
  D3DXMATRIX inv;
  ASSERT_NE(D3DXMatrixInverse(&inv, nullptr, &m), nullptr);
  const D3DXMATRIX& n = *QX::QxMatrixCurrent();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(n.m[r][c], inv.m[c][r], 1e-6f) << r << "," << c;
  EXPECT_EQ(n.m[3][0], 7.0f);
  EXPECT_EQ(n.m[3][3], 1.0f);
  D3DXMATRIX s;
  D3DXMatrixIdentity(&s);
  s.m[1][0] = 1.0f;  // row 1 = row 0: singular
  s.m[1][1] = 0.0f;
  s.m[3][2] = 5.0f;
  *QX::QxMatrixCurrent() = s;
  NormalMatrixOfCurrent();
  EXPECT_EQ(std::memcmp(QX::QxMatrixCurrent(), &s, sizeof(s)), 0);
}

TEST_F(ModelTest, MatrixPaletteCopiesTheRangeWithItsNormalMatrices) {
  D3DXMATRIX src[4];
  for (int i = 0; i < 4; ++i) {
    D3DXMatrixIdentity(&src[i]);
    src[i].m[0][0] = static_cast<float>(i + 1);
    src[i].m[3][1] = static_cast<float>(10 * i);
  }
  ModelDrawRecord rec{};
  // The range 1 to 2 includes both ends, so two matrices are copied and the normal matrices start
  // two places on. The record keeps the source numbering in nFirst and nLast, while pMatrices[0]
  // is src[1].
  CopyMatrixPalette(&rec, src, 4, 1, 2);
  ASSERT_NE(rec.pMatrices, nullptr);
  EXPECT_EQ(rec.nFirst, 1u);
  EXPECT_EQ(rec.nLast, 2u);
  EXPECT_EQ(std::memcmp(&rec.pMatrices[0], &src[1], 64), 0);
  EXPECT_EQ(std::memcmp(&rec.pMatrices[1], &src[2], 64), 0);
  EXPECT_EQ(rec.pNormalMatrices, rec.pMatrices + 2);
  EXPECT_FLOAT_EQ(rec.pNormalMatrices[1].m[0][0], 1.0f / 3.0f);
  // last < first, or past the source: nothing.
  for (auto range : {std::pair<uint32_t, uint32_t>{2, 1}, {2, 4}, {0, 0xFFFFFFFFu}}) {
    // The range 0 to 0xFFFFFFFF has a count that wraps to 0 in 32 bits, so testing the count alone
    // would let it through; 2 to 4 ends one past the last index, 3.
    ModelDrawRecord none{};
    CopyMatrixPalette(&none, src, 4, range.first, range.second);
    EXPECT_EQ(none.pMatrices, nullptr);
    EXPECT_EQ(none.nFirst, 0u);
    EXPECT_EQ(none.nLast, 0u);
  }
  ModelDrawRecord refer{};
  ReferMatrixPalette(&refer, src, 1, 2);
  EXPECT_EQ(refer.pMatrices, &src[1]);
  // Nothing is copied: the record points into src, which must outlive it, and expects the normal
  // matrices right behind the range, at 1 + 2 = 3.
  EXPECT_EQ(refer.pNormalMatrices, &src[3]);
}

TEST_F(ModelTest, OnlyTheRenderTextureGetsATrackerThatRebindsAfterAReset) {
  Qxd20TextureReference other = Ref(0x10000001);
  const uint32_t nBefore = GetLostAwareTextureCount();
  RegisterLostAwareTexture(&other);
  EXPECT_EQ(GetLostAwareTextureCount(), nBefore);
  EXPECT_FALSE(UnregisterLostAwareTexture(&other));

  MakeTexture(kLostAwareTextureId, 60);
  Qxd20TextureReference r = Ref(kLostAwareTextureId);
  RegisterLostAwareTexture(&r);
  EXPECT_EQ(GetLostAwareTextureCount(), nBefore + 1);
  // A second link of the same reference (a shared material) keeps the one tracker.
  RegisterLostAwareTexture(&r);
  EXPECT_EQ(GetLostAwareTextureCount(), nBefore + 1);
  ASSERT_NE(BindTextureReference(&r), nullptr);
  // Taken after the bind, so it includes the count that the bound reference holds and that the
  // device loss gives back.
  const int32_t nHeld = Refs(kLostAwareTextureId);
  QX::System::TellDeviceLostAwareLost();
  EXPECT_FALSE(r.nFlags & kQxd20Bound);
  EXPECT_EQ(Refs(kLostAwareTextureId), nHeld - 1);
  // The render-texture code makes the texture again under the same id.
  EXPECT_EQ(QxTextureReleaseGroup(60), 0);
  EXPECT_EQ(QxTextureGetContext(kLostAwareTextureId), nullptr);
  MakeTexture(kLostAwareTextureId, 60, 8, 8);
  QX::System::TellDeviceLostAwareReset();
  ASSERT_TRUE(r.nFlags & kQxd20Bound);
  EXPECT_EQ(BoundTexture(&r), QxTextureGetContext(kLostAwareTextureId));
  // The first texture was 4 x 4 and its successor is 8 x 8, so the width shows that the tracker
  // bound the new one.
  uint32_t w = 0, h = 0;
  BoundTexture(&r)->GetSize(&w, &h);
  EXPECT_EQ(w, 8u);
  EXPECT_TRUE(UnregisterLostAwareTexture(&r));
  EXPECT_EQ(GetLostAwareTextureCount(), nBefore);
  UnbindTextureReference(&r);
}

TEST(Qxd20HeaderTest, MagicWords) {
  EXPECT_EQ(IsQxd20Header("QDXR....", 8), 1);
  // The magic word takes four bytes, so three are refused; null is refused even with a size of 4.
  EXPECT_EQ(IsQxd20Header("QDX", 3), 0);
  EXPECT_EQ(IsQxd20Header("GIDX", 4), 0);
  EXPECT_EQ(IsGidxWrapper("GIDX", 4), 1);
  EXPECT_EQ(IsGidxWrapper("QDXR", 4), 0);
  EXPECT_EQ(IsGidxWrapper(nullptr, 4), 0);
}

}  // namespace
