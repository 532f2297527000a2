// The built-in constants, the registry, the shader-apply table, material paths and snapshots.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/shader/ShaderParameter.h"
#include "engine/shader/ShaderContext.h"
#include "engine/frontend/ShaderFixture.h"

namespace {

using QX::Shader::IShaderParameter;
using shadertest::Pack;
using shadertest::ShaderTest;

// The registers are spaced so each value can be traced to its source. The matrix takes vertex
// registers 0 to 3, so the vector after it starts at 4. ORV_vFogColor is declared twice with
// different defaults. The tests then read 0.5 from the registry, not 9, because the first
// declaration creates the record and the second shader's default does not replace it.
const char* const kModel = R"(
shader 0x10000100
vertex ORV_mLocal matrix 0
vertex ORV_vCamPos vector 4 = 1 2 3 4
pixel ORV_vFogColor vector 0 = 0.5 0.5 0.5 1
pixel ORV_vCommonParam1 vector 1
pixel sDiffuse sampler 0
shader 0x10000101
pixel ORV_vFogColor vector 0 = 9 9 9 9
)";

// Reads the registry record by name, not a shader's parameter or a device register, so a write
// shows up here before any Flush. Index 0 is the fog colour, 1 the camera position and 2 the
// common parameter that receives the switch bits. A pack declaring the name must have been loaded
// first, and neither argument is range-checked.
float ValueOf(uint32_t uIndex, uint32_t c) {
  const char* names[] = {"ORV_vFogColor", "ORV_vCamPos", "ORV_vCommonParam1"};
  return QxShaderConstantValues(QxShaderFindConstant(names[uIndex]))[c];
}

// Runs without the fixture, as these lookups need neither device nor heap. The key search is
// case-sensitive: changing the L of ORV_mLocal to lower case gives 0, the same answer as for the
// empty name.
TEST(ShaderBuiltIns, KeysOfTheFixedTable) {
  EXPECT_EQ(QxShaderFindGlobalConstant("ClipEnable_NONE"), 0x1FDEB07Bu);
  EXPECT_EQ(QxShaderFindGlobalConstant("ORV_mLocal"), 0x647F2486u);
  EXPECT_EQ(QxShaderFindGlobalConstant("vOceanParam"), 0x068C6972u);
  EXPECT_EQ(QxShaderFindGlobalConstant("ORV_mlocal"), 0u);
  EXPECT_EQ(QxShaderFindGlobalConstant(""), 0u);
  // Indices from this lookup count from 1, so callers that write through an index subtract 1
  // first, as the tests below do.
  EXPECT_EQ(QxShaderFindGlobalConstantIndex("ORV_mDirCol"), 1u);
  EXPECT_EQ(QxShaderFindGlobalConstantIndex("vOceanParam"), 72u);
}

TEST_F(ShaderTest, RegistryKeepsTheFirstRecordOfAName) {
  const float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8};
  QxShaderConstantRecord* r = QxShaderRegisterConstant("ORV_vAmbCol", a, 4);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nKey, 0xEEE08D6Du);
  // Registering a name again returns the existing record and drops the new values. Component 0
  // therefore stays 1 from a and does not become 5 from b.
  EXPECT_EQ(QxShaderRegisterConstant("ORV_vAmbCol", b, 4), r);
  EXPECT_EQ(QxShaderConstantValues(r)[0], 1.0f);
  EXPECT_STREQ(QxShaderConstantName(r), "ORV_vAmbCol");
  // Names outside the table share the first key-0 record.
  QxShaderConstantRecord* c = QxShaderRegisterConstant("myOwn", a, 4);
  EXPECT_EQ(QxShaderRegisterConstant("another", b, 4), c);
  EXPECT_EQ(QxShaderRegisterConstant("ORV_vDirCol1", a, 3), nullptr);  // counts are 4 or 16
}

TEST_F(ShaderTest, GlobalConstantComponentsAndVectors) {
  ASSERT_EQ(Load(Pack(kModel)), 2);
  QxShaderLinkApplyTable();
  // The setter counts entries from 0 while the lookup counts from 1, hence the subtraction.
  const uint32_t fog = QxShaderFindGlobalConstantIndex("ORV_vFogColor") - 1;
  const float seven = 7.0f;
  // The last argument picks one component, counted from 1. With 3 the value goes to element 2, so
  // 0.5 0.5 0.5 1 becomes 0.5 0.5 7 1.
  EXPECT_EQ(QxShaderSetGlobalConstant(fog, &seven, 3), 1);
  EXPECT_EQ(ValueOf(0, 0), 0.5f);
  EXPECT_EQ(ValueOf(0, 1), 0.5f);
  EXPECT_EQ(ValueOf(0, 2), 7.0f);
  EXPECT_EQ(ValueOf(0, 3), 1.0f);
  const float v[4] = {1, 2, 3, 4};
  // A component of 0 means the whole vector, so four floats are read from v and element 3 changes
  // from 1 to 4.
  EXPECT_EQ(QxShaderSetGlobalConstant(fog, v, 0), 1);
  EXPECT_EQ(ValueOf(0, 3), 4.0f);
  // The result reports that the entry is linked, not that a value was stored, so an out-of-range
  // component still gives 1.
  EXPECT_EQ(QxShaderSetGlobalConstant(fog, v, 9), 1);  // past the count: nothing written
  // An entry no shader uses is not linked.
  EXPECT_EQ(QxShaderSetGlobalConstant(QxShaderFindGlobalConstantIndex("tree_vParam") - 1, v, 0), 0);
  // This is the key of ORV_vFogColor, as the next check shows. Component 1 is element 0, and a key
  // that matches no constant returns 0.
  EXPECT_EQ(QxShaderSetConstantByKey(0xFB4F5416u, &seven, 1), 1);
  EXPECT_EQ(ValueOf(0, 0), 7.0f);
  EXPECT_EQ(QxShaderSetConstantByKey(0x12345678u, &seven, 1), 0);
  EXPECT_EQ(QxShaderSetConstantByName("ORV_vCamPos", v, 0), 1);
  // Switch bits are spread over the components of ORV_vCommonParam1. Bit 2, set here, raises
  // element 3 and leaves element 0 at 0. The material test below sets bit 1 instead and gets the
  // reverse.
  QxShaderSetMaterialSwitches(0x4);
  EXPECT_EQ(ValueOf(2, 0), 0.0f);
  EXPECT_EQ(ValueOf(2, 3), 1.0f);
}

TEST_F(ShaderTest, ApplyTableRecordsAndTheKeyOfAShaderWithout) {
  const std::vector<uint8_t> pack = Pack(kModel);
  // Only the first shader is created: the second entry's id has none.
  const std::vector<uint8_t> first = Pack("shader 0x10000100\nvertex ORV_mLocal matrix 0\n"
                                          "vertex ORV_vCamPos vector 4\npixel ORV_vFogColor vector 0\n"
                                          "pixel ORV_vCommonParam1 vector 1\npixel sDiffuse sampler 0\n");
  ASSERT_EQ(QxShaderCreateFromPack(first.data(), first.size(), 0, 0, 16), 1);
  // Both entries are accepted although the second has no shader yet. Whether a shader exists is
  // settled in the link step that follows, so the order is create, add, link.
  EXPECT_EQ(QxShaderAddPackToApplyTable(pack.data(), pack.size()), 2);
  QxShaderLinkApplyTable();
  // The unmatched entry still counts after linking. It is filed under the no-record key with no
  // constants, so a search for its own id finds nothing.
  EXPECT_EQ(QxShaderGetApplyCount(), 2u);
  QxShaderApplyRecord* a = QxShaderFindApply(0x10000100);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->nVertexCount, 2);
  EXPECT_EQ(a->nPixelCount, 2);  // the sampler is no registered constant
  ASSERT_NE(QxShaderFindApply(kQxShaderNoRecordKey), nullptr);
  EXPECT_EQ(QxShaderFindApply(kQxShaderNoRecordKey)->nPixelCount, 0);
  EXPECT_EQ(QxShaderFindApply(0x10000101), nullptr);
  // Applying sets the parameters from the registry; their upload sends them on.
  const float v[4] = {3, 3, 3, 3};
  QxShaderSetConstantByName("ORV_vFogColor", v, 0);
  EXPECT_EQ(QxShaderApplyConstantsById(0x10000100), 1);
  EXPECT_EQ(QxShaderApplyConstantsById(0x10000999), 0);
  // The push captures the shader's parameter values, so the constants have to be applied before
  // it. Flush then executes the request, and the device registers can be read.
  QxDrawPushShaderApply(0x10000100);
  Flush();
  EXPECT_EQ(d3d9sim::PixelConstant(Device(), 0)[0], 3.0f);
  // The 2 comes from the default 1 2 3 4 in kModel. The pack that created the shader declares this
  // constant without a default, so the value reached the shader through the registry.
  EXPECT_EQ(d3d9sim::VertexConstant(Device(), 4)[1], 2.0f);
}

TEST_F(ShaderTest, EntriesPastTheLimitsGetNoRecord) {
  std::string many = "shader 0x10000100\n";
  // The running number at the end keeps the 17 names distinct while the digit before the x cycles
  // from 1 to 4. Each constant has its own register, 0 to 16.
  for (int i = 0; i < 17; ++i) many += "vertex ORV_vTestParam" + std::to_string(i % 4 + 1) + "x" + std::to_string(i) +
                                      " vector " + std::to_string(i) + "\n";
  many += "shader 0x10000101\nvertex ORV_vCamPos vector 0 count=8\n";
  many += "shader 0x10000102\nvertex ORV_vCamPos vector 0\n";
  const std::vector<uint8_t> pack = Pack(many);
  // All three shaders are created, since the limits belong to the apply table and not to shader
  // creation. The add call then accepts one entry of the three.
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 3);
  EXPECT_EQ(QxShaderAddPackToApplyTable(pack.data(), pack.size()), 1);
  QxShaderLinkApplyTable();
  EXPECT_EQ(QxShaderFindApply(0x10000100), nullptr);  // 17 vertex constants
  EXPECT_EQ(QxShaderFindApply(0x10000101), nullptr);  // a count of 8
  EXPECT_NE(QxShaderFindApply(0x10000102), nullptr);
}

TEST_F(ShaderTest, SnapshotKeepsItsPerObjectConstantLive) {
  ASSERT_EQ(Load(Pack(kModel)), 2);
  QxShaderLinkApplyTable();
  QxShaderApplyRecord* a = QxShaderFindApply(0x10000100);
  ASSERT_NE(a, nullptr);
  alignas(16) uint8_t snapshot[kQxShaderSnapshotSize];
  // The buffer belongs to the caller and afterwards serves as an apply record itself, which is why
  // it can be cast and passed to QxShaderApplyConstants.
  QxShaderSnapshotApply(snapshot, a);
  auto* s = reinterpret_cast<QxShaderApplyRecord*>(snapshot);
  EXPECT_EQ(s->nFlags, 2);
  // The fourth row holds 5 6 7 1. The matrix starts at register 0, so that row arrives in vertex
  // register 3, where the check below looks for the 5.
  const float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
  const float v[4] = {8, 8, 8, 8};
  QxShaderSetGlobalConstantVector(QxShaderFindGlobalConstantIndex("ORV_mLocal") - 1, m);
  QxShaderSetConstantByName("ORV_vCamPos", v, 0);
  QxShaderApplyConstants(s);
  QxDrawPushShaderApply(0x10000100);
  Flush();
  EXPECT_EQ(d3d9sim::VertexConstant(Device(), 3)[0], 5.0f);  // per-object: the live value
  EXPECT_EQ(d3d9sim::VertexConstant(Device(), 4)[0], 1.0f);  // frozen at the snapshot
  // Applied once: a snapshot with flag 4 sets its frozen values only the first time.
  s->nFlags |= 4;
  QxShaderApplyConstants(s);
  // Writes the shader's parameter directly, past the registry. The next apply of the snapshot must
  // leave this 8 alone; without flag 4 it would put the frozen 1 back, as the first apply above
  // did.
  QxShaderSetParameter(0x10000100, "ORV_vCamPos", v);
  QxShaderApplyConstants(s);
  QxDrawPushShaderApply(0x10000100);
  Flush();
  EXPECT_EQ(d3d9sim::VertexConstant(Device(), 4)[0], 8.0f);
}

TEST_F(ShaderTest, WritesAfterAHandOffDoNotReachTheHalfBeingRead) {
  ASSERT_EQ(Load(Pack(kModel)), 2);
  QxShaderLinkApplyTable();
  const float one[4] = {1, 1, 1, 1}, two[4] = {2, 2, 2, 2};
  QxShaderSetConstantByName("ORV_vFogColor", one, 0);
  Flush();  // hands the half holding 1 to the render thread
  QxShaderSetConstantByName("ORV_vFogColor", two, 0);
  IShaderParameter* p = QxShaderGetParameter(0x10000100, "ORV_vFogColor");
  ASSERT_NE(p, nullptr);
  QxShaderApplyConstantsById(0x10000100);  // reads the handed-off half
  float* s = nullptr;
  // Hands out the parameter's own storage, so s shows the result of each later apply without being
  // fetched again.
  p->GetVectorStorage(&s);
  EXPECT_EQ(s[0], 1.0f);
  // The registry lookup already sees the newer value 2, while the apply still took 1 from the half
  // handed over by the Flush.
  EXPECT_EQ(ValueOf(0, 0), 2.0f);
  Flush();
  QxShaderApplyConstantsById(0x10000100);
  EXPECT_EQ(s[0], 2.0f);
  // If the two halves merely swapped on each frame, the apply after this one would read the older
  // 1 again.
  Flush();  // a frame without writes keeps the latest values
  QxShaderApplyConstantsById(0x10000100);
  EXPECT_EQ(s[0], 2.0f);
}

// A material chain: records 0 (identifier), 1 (switch word), 2, 3, 4 (key), 5 (values).
struct Chain {
  // Six records of 32 bytes, each a 16-byte header followed by four floats, then 64 bytes for the
  // name text: 256 bytes in all.
  alignas(16) uint8_t bytes[6 * 32 + 64] = {};
  Chain() {
    for (uint32_t i = 0; i < 6; ++i) {
      auto* h = reinterpret_cast<QxShaderMaterialParameter*>(bytes + i * 32);
      // The link is a byte distance from the current record to the next, and 0 ends the chain.
      h->nNext = i < 5 ? 32 : 0;
      h->nCount = 4;
    }
    // 17 bytes are the 16 characters and the terminating NUL. The lookup has to pass over the
    // three-character prefix to find ORV_vFogColor.
    std::memcpy(bytes + 6 * 32, "xx_ORV_vFogColor", 17);
    // Name offsets are relative to their own record. The text lies at 192 and record 5 at 160, so
    // the offset is 32.
    Header(5)->nName = 6 * 32 - 5 * 32;
  }
  QxShaderMaterialParameter* Header(uint32_t i) { return reinterpret_cast<QxShaderMaterialParameter*>(bytes + i * 32); }
  float* Values(uint32_t i) { return reinterpret_cast<float*>(bytes + i * 32 + 16); }
  // Copies the bits of the integer into the first float slot; an assignment would convert the
  // number instead.
  void SetWord(uint32_t i, uint32_t w) { std::memcpy(Values(i), &w, 4); }
};

TEST_F(ShaderTest, MaterialAndNamedPaths) {
  ASSERT_EQ(Load(Pack(kModel)), 2);
  QxShaderLinkApplyTable();
  Chain c;
  c.SetWord(0, 77);
  c.SetWord(1, 0x2);
  const float v[4] = {4, 3, 2, 1};
  std::memcpy(c.Values(5), v, 16);
  QxShaderApplyMaterialConstants(c.bytes, sizeof(c.bytes));
  // Applying the chain stores the index it found in the record, in the form that counts from 1.
  EXPECT_EQ(c.Header(5)->nCachedIndex, QxShaderFindGlobalConstantIndex("ORV_vFogColor"));
  EXPECT_EQ(ValueOf(0, 0), 4.0f);
  EXPECT_EQ(ValueOf(2, 0), 1.0f);  // switch bit 1
  EXPECT_EQ(ValueOf(2, 3), 0.0f);
  // The named path: record 4's key, big-endian, selects the override's values.
  c.SetWord(4, __builtin_bswap32(0xFB4F5416u));
  QxShaderNamedOverride o{};
  // Word 0 repeats the identifier in record 0 of the chain, word 1 holds the switches, word 4 the
  // key in native byte order, and the four values start at word 5.
  o.anWord[0] = 77;
  o.anWord[1] = 0x4;
  o.anWord[4] = 0xFB4F5416u;
  const float w[4] = {6, 6, 6, 6};
  std::memcpy(&o.anWord[5], w, 16);
  QxShaderApplyNamedConstants(&o, c.bytes, sizeof(c.bytes));
  EXPECT_EQ(ValueOf(0, 1), 6.0f);
  // The chain still carries switch word 0x2, so a 1 in element 3 shows that the override's 0x4 was
  // used.
  EXPECT_EQ(ValueOf(2, 3), 1.0f);
  // A chain cut short stops at the last whole record; a name past the end is ignored.
  Chain d;
  // 4000 lies far beyond the 256 bytes of the chain, so record 5 has no readable name.
  d.Header(5)->nName = 4000;
  std::memcpy(d.Values(5), w, 16);
  QxShaderApplyMaterialConstants(d.bytes, sizeof(d.bytes));
  // 168 bytes leave record 5, which starts at 160, with 8 of its 32 bytes, so the walk has to end
  // at record 4.
  QxShaderApplyMaterialConstants(d.bytes, 5 * 32 + 8);
  EXPECT_EQ(ValueOf(0, 0), 6.0f);  // as the named path left it
}

}  // namespace
