// The built-in matrix parameters chosen by semantic: the world matrix and the
// world-view-projection matrix of the queuing thread.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/math/QxMath.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/shader/ShaderContext.h"
#include "engine/frontend/ShaderFixture.h"

namespace {

using QX::Shader::IShaderParameter;
using shadertest::Pack;
using shadertest::ShaderTest;

// Builds shaders from small text packs and checks which parameter classes their semantics select
// and what those parameters write. Each shader context keeps separate linked lists for vertex and
// pixel parameters, which the tests walk through GetNext. The built-in matrices take no value from
// the caller: WriteValue copies from the calling thread's matrix stack into a stream, and
// UploadValue moves stream data into the device's vertex constants. The matrix stack must be set
// up on the thread before a value is written.
uint32_t Count(IShaderParameter* p) {
  uint32_t n = 0;
  for (; p; p = p->GetNext()) ++n;
  return n;
}

// The whole string has to match: one trailing X is enough for -1, as are an empty string and null.
TEST(ShaderParameterSemantic, OnlyTheTwoMatrixSemanticsSelectBuiltInKinds) {
  EXPECT_EQ(QX::Shader::ParameterKindOfSemantic("MATRIX_WORLDVIEWPROJECTION"), 3);
  EXPECT_EQ(QX::Shader::ParameterKindOfSemantic("MATRIX_LOCAL_WORLD"), 4);
  EXPECT_EQ(QX::Shader::ParameterKindOfSemantic("MATRIX_LOCAL_WORLDX"), -1);
  EXPECT_EQ(QX::Shader::ParameterKindOfSemantic(""), -1);
  EXPECT_EQ(QX::Shader::ParameterKindOfSemantic(nullptr), -1);
}

TEST_F(ShaderTest, VertexMatrixSemanticsBuildBuiltInsAndAPixelOneBuildsNothing) {
  const std::vector<uint8_t> pack = Pack(R"(
shader 0x10000400
vertex mWorld matrix 0 key=MATRIX_LOCAL_WORLD
vertex mWvp matrix 4 key=MATRIX_WORLDVIEWPROJECTION
pixel mPixelWorld matrix 0 key=MATRIX_LOCAL_WORLD
pixel vGlow vector 4
)");
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 1);
  auto* c = dynamic_cast<QX::Shader::ShaderContext*>(QxShaderGetContext(0x10000400));
  ASSERT_NE(c, nullptr);
  IShaderParameter* v = c->GetVertexParameters();
  // Both vertex entries become parameters, in the order of the pack: world first, then
  // world-view-projection.
  ASSERT_EQ(Count(v), 2u);
  EXPECT_NE(dynamic_cast<QX::Shader::ParameterLocalWorld*>(v), nullptr);
  EXPECT_EQ(dynamic_cast<QX::Shader::ParameterLocalProjection*>(v), nullptr);
  EXPECT_NE(dynamic_cast<QX::Shader::ParameterLocalProjection*>(v->GetNext()), nullptr);
  // The pixel list keeps only the vector.
  IShaderParameter* p = c->GetPixelParameters();
  ASSERT_EQ(Count(p), 1u);
  EXPECT_STREQ(p->GetName(), "vGlow");
  EXPECT_EQ(v->SetValue(nullptr), E_NOTIMPL);
  uint32_t n = 0;
  v->GetValueSize(&n);
  // Sixteen floats of 4 bytes.
  EXPECT_EQ(n, 64u);

  // The world matrix is the queuing thread's current matrix.
  alignas(16) float stack[4][16] = {};
  // Gives this thread room for four matrices. The identity and translate calls below work on the
  // top of that stack.
  QxMatrixInitStack(stack, 4);
  QX::QxMatrixIdentity();
  QX::QxMatrixTranslate(1.0f, 2.0f, 3.0f);
  alignas(16) uint8_t stream[64] = {};
  uint8_t* cursor = stream;
  ASSERT_EQ(v->WriteValue(&cursor), 0);
  // WriteValue moves the cursor past what it wrote, so that the next parameter can follow directly
  // behind.
  EXPECT_EQ(cursor, stream + 64);
  EXPECT_EQ(std::memcmp(stream, QX::QxMatrixCurrent(), 64), 0);
  // The projection parameter leaves the current matrix as it was.
  float before[16];
  std::memcpy(before, QX::QxMatrixCurrent(), 64);
  // The stream holds one matrix only. Without going back to its start, the second write would run
  // past the end.
  cursor = stream;
  ASSERT_EQ(v->GetNext()->WriteValue(&cursor), 0);
  EXPECT_EQ(std::memcmp(before, QX::QxMatrixCurrent(), 64), 0);
}

TEST_F(ShaderTest, ARowMajorFourByThreeWorldMatrixUploadsFourRegistersWithZeroFourthLanes) {
  const std::vector<uint8_t> pack = Pack(R"(
shader 0x10000401
vertex mWorld matrix4x3 8 key=MATRIX_LOCAL_WORLD
)");
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 1);
  auto* c = dynamic_cast<QX::Shader::ShaderContext*>(QxShaderGetContext(0x10000401));
  ASSERT_NE(c, nullptr);
  IShaderParameter* v = c->GetVertexParameters();
  ASSERT_NE(v, nullptr);
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
  const uint8_t* cursor = reinterpret_cast<const uint8_t*>(m);
  ASSERT_EQ(v->UploadValue(&cursor), 0);
  for (UINT i = 0; i < 4; ++i) {
    const std::array<float, 4> r = d3d9sim::VertexConstant(Device(), 8 + i);
    // Each register takes the next three floats and a zero. With m holding 1 to 16, register 9 (i
    // = 1) gets 4, 5, 6, 0, and the values 13 to 16 reach none of the four.
    EXPECT_EQ(r[0], static_cast<float>(i * 3 + 1)) << i;
    EXPECT_EQ(r[2], static_cast<float>(i * 3 + 3)) << i;
    EXPECT_EQ(r[3], 0.0f) << i;
  }
}

}  // namespace
