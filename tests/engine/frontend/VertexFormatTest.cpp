// The vertex-format table on the Direct3D stand-in.
#include <gtest/gtest.h>

#include "d3d9/d3d9.h"
#include "engine/shader/VertexFormat.h"
#include "engine/frontend/ShaderFixture.h"

namespace {

using QX::Shader::VertexFormatTable;
using shadertest::ShaderTest;

TEST_F(ShaderTest, EveryDeclarationExistsWithItsStrides) {
  VertexFormatTable& t = VertexFormatTable::Get();
  // Kinds 0 to 8 at 72 composites each make 648 of the 690 slots, and the fixed layouts fill the
  // other 42.
  EXPECT_EQ(t.CountCreated(), 618u);  // 690 less the 72 kind-0 composites
  // The declarations and the seven sprite batchers' vertex and pixel shaders.
  EXPECT_EQ(d3d9sim::LiveResources(Device(), D3DPOOL_MANAGED), 618u + 2u * 7u);
  // anStride holds the bytes per vertex of streams 0 to 2, with 0 for a stream the layout does not
  // use. The last argument of CompositeSlot picks the split: 0 keeps one stream, 1 gives two and 2
  // gives three.
  struct Case {
    int32_t nSlot;
    uint32_t anStride[3];
  } cases[] = {
      {VertexFormatTable::FixedSlot(0), {20, 0, 0}},
      {VertexFormatTable::FixedSlot(7), {60, 0, 0}},
      {VertexFormatTable::FixedSlot(15), {68, 0, 0}},
      {VertexFormatTable::FixedSlot(24), {64, 0, 0}},
      {VertexFormatTable::FixedTwoStreamSlot(0), {8, 16, 0}},
      {VertexFormatTable::FixedTwoStreamSlot(15), {20, 64, 0}},
      {VertexFormatTable::CompositeSlot(2, 0x11, 0), {40, 0, 0}},
      {VertexFormatTable::CompositeSlot(1, 0x45, 0), {56, 0, 0}},
      {VertexFormatTable::CompositeSlot(8, 0x45, 1), {36, 40, 0}},
      {VertexFormatTable::CompositeSlot(4, 0x20, 2), {64, 64, 8}},
  };
  for (const Case& c : cases) {
    for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(t.GetStride(c.nSlot, s), c.anStride[s]) << c.nSlot << " " << s;
    EXPECT_NE(t.GetDeclaration(c.nSlot), nullptr) << c.nSlot;
  }
  // A kind-0 slot counts among the 690 but has no declaration, so the lookup gives null. A code,
  // kind or attribute outside the table gets -1 in place of a slot.
  EXPECT_EQ(t.GetDeclaration(VertexFormatTable::CompositeSlot(0, 0x11, 0)), nullptr);
  EXPECT_EQ(VertexFormatTable::FixedSlot(26), -1);
  EXPECT_EQ(VertexFormatTable::CompositeSlot(9, 0x11, 0), -1);
  EXPECT_EQ(VertexFormatTable::CompositeSlot(1, 0x51, 0), -1);
}

TEST_F(ShaderTest, CodesThreeAndSixtySevenSetTheSameDeclaration) {
  VertexFormatTable& t = VertexFormatTable::Get();
  t.SetFixed(3, Device(), nullptr, 0);
  IDirect3DVertexDeclaration9* a = d3d9sim::BoundDeclaration(Device());
  // The offset 8 differs from the first call's 0, so the stream check below proves that this
  // second call took effect.
  t.SetFixed(67, Device(), nullptr, 8);
  EXPECT_EQ(d3d9sim::BoundDeclaration(Device()), a);
  // 24 bytes before the colour, 4 of colour and 8 of texture coordinate: 24 + 4 + 8 = 36.
  EXPECT_EQ(d3d9sim::BoundStreamSource(Device(), 0).uStride, 36u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(Device(), 0).uOffset, 8u);
  const std::vector<D3DVERTEXELEMENT9> e = d3d9sim::DeclarationElements(a);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[2].Offset, 24);
  EXPECT_EQ(e[2].Type, 8);     // four normalised bytes
  EXPECT_EQ(e[2].Usage, 10);   // colour
  EXPECT_EQ(e[3].Offset, 28);  // texture coordinate 0
}

TEST_F(ShaderTest, CompositeLayoutsPlaceTheAttributeKind) {
  D3DVERTEXELEMENT9 e[33];
  uint16_t s[3];
  // (2, 0x11): position, normal, one float coordinate after the vertex kind.
  ASSERT_EQ(VertexFormatTable::BuildElements(static_cast<uint32_t>(VertexFormatTable::CompositeSlot(2, 0x11, 0)), e, s), 3u);
  EXPECT_EQ(e[2].Offset, 32);
  EXPECT_EQ(e[2].Type, 1);
  // The returned count leaves out the end marker: three elements, then e[3] with stream 0xFF. The
  // two floats at offset 32 end at 40, the stride the first test expects of this slot.
  EXPECT_EQ(e[3].Stream, 0xFF);
  // Three streams: a second position in stream 1 with usage index 1, attributes in stream 2.
  const uint32_t n = VertexFormatTable::BuildElements(
      static_cast<uint32_t>(VertexFormatTable::CompositeSlot(1, 0x13, 2)), e, s);
  ASSERT_EQ(n, 4u);
  EXPECT_EQ(e[1].Stream, 1);
  EXPECT_EQ(e[1].UsageIndex, 1);
  EXPECT_EQ(e[2].Stream, 2);
  EXPECT_EQ(e[2].Usage, 10);
  // The colour fills the first 4 bytes of stream 2, so the next attribute starts at 4.
  EXPECT_EQ(e[3].Offset, 4);
}

TEST_F(ShaderTest, SkinDataWidensStreamZeroAndALossReleasesTheTable) {
  VertexFormatTable& t = VertexFormatTable::Get();
  t.SetCompositeTwoStreamsSkin(0x22, 0x11, Device(), nullptr, 0, nullptr, 0);
  // The 16 bytes of skin data widen the 32-byte vertex in stream 0; the attributes keep their own
  // 8-byte stream.
  EXPECT_EQ(d3d9sim::BoundStreamSource(Device(), 0).uStride, 32u + 16u);
  EXPECT_EQ(d3d9sim::BoundStreamSource(Device(), 1).uStride, 8u);
  t.OnDeviceLost();
  EXPECT_EQ(t.CountCreated(), 0u);
  t.OnDeviceReset();
  EXPECT_EQ(t.CountCreated(), 618u);
}

}  // namespace
