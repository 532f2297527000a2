// Shader contexts, the store and the module's groups on the Direct3D stand-in, with packs of
// the QSXR writer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "d3d9/d3dx9shader.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/shader/QsxrPack.h"
#include "engine/shader/ShaderContext.h"
#include "engine/shader/VertexFormat.h"
#include "engine/frontend/ShaderFixture.h"

namespace {

using QX::Shader::IShaderContext;
using QX::Shader::IShaderParameter;
using QX::Shader::ShaderContextXenon;
using shadertest::Pack;
using shadertest::ShaderTest;

// Vertex and pixel constants share register number 3: the matrix's last row and vGlow. A mix-up of
// the two register sets would therefore show in the upload test. The second shader has a single
// pixel constant and no vertex constant, which makes the two entries easy to tell apart.
const char* const kTwoShaders = R"(
shader 0x10000100
vertex ORV_mView matrix 0 = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16
vertex vTint vector 4 = 0.5 0.25 0 1
pixel sDiffuse sampler 2
pixel vGlow vector 3 = 1 1 0 1
shader 0x10000101
pixel vGlow vector 0
)";

// Returns -1 when the id has no context or its context is of another class, since dynamic_cast
// gives null in both cases. That keeps a missing shader distinct from a real count.
int32_t Refs(uint32_t id) {
  IShaderContext* p = QxShaderGetContext(id);
  auto* c = dynamic_cast<QX::Shader::ShaderContext*>(p);
  return c ? c->GetRefCount() : -1;
}

TEST_F(ShaderTest, OneRecordInTwoGroupsIsCreatedOnceAndOutlivesEitherRelease) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  EXPECT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
  // Taken after the first creation, so any further device shader made for the second group would
  // raise the count.
  const size_t nShaders = d3d9sim::CountCalls("CreateVertexShader");
  // The result counts registered entries, not newly made shaders, so it is 2 again. Each group
  // holds one reference, which brings the count of the shared shader to 2.
  EXPECT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 17), 2);
  EXPECT_EQ(d3d9sim::CountCalls("CreateVertexShader"), nShaders);
  EXPECT_EQ(Refs(0x10000100), 2);
  EXPECT_EQ(QxShaderGetGroupCount(16), 2u);
  // Members keep the order of the pack, so member 0 is the first entry's id.
  EXPECT_EQ(QxShaderGetGroupMember(17, 0), 0x10000100u);
  QxShaderReleaseGroup(16);
  EXPECT_EQ(Refs(0x10000100), 1);
  QxShaderReleaseGroup(17);
  EXPECT_EQ(QxShaderGetContext(0x10000100), nullptr);  // the last reference made the id absent
  EXPECT_EQ(QxShaderGetManager()->GetTakenCount(), 0u);
}

// Two loader threads register the same pack into their own groups and release them again, 100
// rounds: a shader found by one thread is never one the other's last release is returning, and
// every device shader goes with its last reference.
TEST_F(ShaderTest, TwoLoaderThreadsOnOnePackLeaveNothingBehind) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  // The fixture's device and the built-in shaders are alive already, so each round is compared
  // with this baseline and not with zero.
  const size_t nLive = d3d9sim::LiveObjects();
  for (int nRound = 0; nRound < 100; ++nRound) {
    std::atomic<int> nReady{0};
    auto load = [&](uint32_t nGroup) {
      // Each thread reports in and spins until the other has done so too. Both then start loading
      // at nearly the same moment, which makes overlapping creations and releases likely.
      ++nReady;
      while (nReady.load() < 2) {
      }
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, nGroup), 2);
        QxShaderReleaseGroup(nGroup);
      }
    };
    // Each thread has its own group, so a release gives back the references that thread took and
    // not the other's.
    std::thread a(load, 20), b(load, 21);
    a.join();
    b.join();
    // The round number in the message tells how far the run got. ASSERT ends the test at the first
    // bad round, as leftovers would falsify every round after it.
    ASSERT_EQ(QxShaderGetContext(0x10000100), nullptr) << nRound;
    ASSERT_EQ(QxShaderGetContext(0x10000101), nullptr) << nRound;
    ASSERT_EQ(QxShaderGetManager()->GetTakenCount(), 0u) << nRound;
    ASSERT_EQ(d3d9sim::LiveObjects(), nLive) << nRound;
  }
}

TEST_F(ShaderTest, ParametersFollowTheConstantTableAndTheList) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
  IShaderContext* p = QxShaderGetContext(0x10000100);
  ASSERT_NE(p, nullptr);
  const float v[4] = {1, 2, 3, 4};
  // The vertex and pixel setters search their own list, so a name of the other stage fails.
  // FindParameter below covers both lists and returns the same object as the pixel search.
  EXPECT_EQ(p->SetVertexParameter("vGlow", v), E_FAIL);  // a pixel parameter only
  IShaderParameter* q = nullptr;
  EXPECT_EQ(p->FindParameter("vGlow", &q), 0);
  IShaderParameter* r = nullptr;
  EXPECT_EQ(p->FindPixelParameter("vGlow", &r), 0);
  EXPECT_EQ(q, r);
  EXPECT_EQ(p->FindVertexParameter("vGlow", &r), E_FAIL);
  // r still pointed at the pixel parameter from the search above, so null here shows that a failed
  // search clears its output.
  EXPECT_EQ(r, nullptr);
  uint32_t nSize = 0;
  p->GetParameterSize(&nSize);
  // 64 bytes for the matrix and 16 for each of the other three make 112. A sampler takes as much
  // room as a vector.
  EXPECT_EQ(nSize, 64u + 16u + 16u + 16u);  // matrix, two vectors, sampler
  EXPECT_EQ(p->SetPixelSampler("sDiffuse", 7, 0x3000, 0, 0.5f), 0);
  // vTint fails on two counts: it is a vertex constant, and it is a vector rather than a sampler.
  EXPECT_EQ(p->SetPixelSampler("vTint", 7, 0, 0, 0.0f), E_FAIL);
}

TEST_F(ShaderTest, FurtherIdsOfAStatementAreCopiesOfItsShader) {
  const std::vector<uint8_t> pack = Pack(
      "shader 0x10000200 0x10000203 0x10000205\n"
      "pixel vGlow vector 2 = 1 2 3 4\n"
      "vs dcl_position v0\nvs dcl_position o0\nvs mov o0, v0\n"
      "ps mov oC0, c2\n"
      "shader 0x10000300\n");
  // The first statement gives three entries and the second gives one, so one statement does not
  // mean one entry.
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 4);
  for (uint32_t id : {0x10000200u, 0x10000203u, 0x10000205u}) {
    IShaderContext* p = QxShaderGetContext(id);
    ASSERT_NE(p, nullptr) << std::hex << id;
    IShaderParameter* q = nullptr;
    EXPECT_EQ(p->FindPixelParameter("vGlow", &q), 0) << std::hex << id;
    EXPECT_NE(QxShaderGetVertexShader(id), nullptr) << std::hex << id;
    EXPECT_NE(QxShaderGetPixelShader(id), nullptr) << std::hex << id;
  }
  // The ids of a statement are single values, not a range: 0x10000201 lies between two of them and
  // stays unused.
  EXPECT_EQ(QxShaderGetContext(0x10000201), nullptr);
  EXPECT_NE(QxShaderGetContext(0x10000300), nullptr);
  std::vector<qsxr::Shader> shaders;
  std::string error;
  // Words after the first id are read as further ids as long as they are numbers. Any other word
  // must be a known option, and the error text names the one that is not.
  EXPECT_FALSE(qsxr::ParseDescription("shader 0x10 0x11 blue\n", &shaders, &error));
  EXPECT_NE(error.find("unknown shader option 'blue'"), std::string::npos) << error;
}

TEST_F(ShaderTest, BuiltInSlotsAreAlwaysFoundAndNeverMadeFromAPack) {
  // 0xFFFFFFF1 to 0xFFFFFFF7 hold the sprite batchers' shaders; 0xFFFFFFF8 stays empty.
  IShaderContext* p = nullptr;
  // The lookup succeeds even for the empty slot, so success alone does not mean there is a shader.
  // The context then reports id 0xFFFFFFFF in place of the slot's own.
  ASSERT_EQ(QxShaderLookup(0xFFFFFFF8u, &p), 0);
  uint32_t id = 0;
  p->GetId(&id);
  EXPECT_EQ(id, 0xFFFFFFFFu);
  const std::vector<uint8_t> pack = Pack("shader 0x10000000\nvertex vA vector 0\n");
  const size_t nBefore = d3d9sim::CountCalls("CreateVertexShader");
  // With bit 0 of the flags set, the first entry takes the given id and lands on the built-in
  // slot. It is counted as registered, yet no device shader is made and the slot stays empty.
  EXPECT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0xFFFFFFF8u, 1, 16), 1);
  EXPECT_EQ(d3d9sim::CountCalls("CreateVertexShader"), nBefore);
  EXPECT_EQ(QxShaderGetVertexShader(0xFFFFFFF8u), nullptr);
  EXPECT_EQ(QxShaderGetGroupCount(16), 0u);  // built-in registrations are not filed
}

TEST_F(ShaderTest, FlagsBitZeroNumbersFromTheFirstId) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  // The ids stored in the pack are ignored here. The entries become 0x10000500 and 0x10000501 in
  // pack order, and 0x10000100 stays absent.
  EXPECT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0x10000500, 1, 3), 2);
  EXPECT_NE(QxShaderGetContext(0x10000500), nullptr);
  EXPECT_NE(QxShaderGetContext(0x10000501), nullptr);
  EXPECT_EQ(QxShaderGetContext(0x10000100), nullptr);
}

TEST_F(ShaderTest, BadPacksAreCodesAndEarlierEntriesStay) {
  std::vector<uint8_t> pack = Pack(kTwoShaders);
  // A null pack and a damaged signature both give -2, before any entry is looked at. Faults inside
  // an entry give -3.
  EXPECT_EQ(QxShaderCreateFromPack(nullptr, 0, 0, 0, 16), -2);
  std::vector<uint8_t> bad = pack;
  bad[0] = 'X';
  EXPECT_EQ(QxShaderCreateFromPack(bad.data(), bad.size(), 0, 0, 16), -2);
  // The second entry's vertex descriptor points past the pack.
  bad = pack;
  // Entries start behind the 32-byte header. The field at 0x18 of the first leads to the second,
  // counted from byte 32. Two little-endian bytes are enough for a pack this small.
  const uint32_t nSecond = 32 + static_cast<uint32_t>(bad[32 + 0x18] | bad[33 + 0x18] << 8);
  const uint32_t nFar = 0x7FFFFFF0u;
  std::memcpy(&bad[nSecond + 8], &nFar, 4);
  // The error code replaces the count, so a caller cannot tell from it that the first entry was
  // created. That entry stays alive and is filed in group 16, where releasing the group reaches
  // it.
  EXPECT_EQ(QxShaderCreateFromPack(bad.data(), bad.size(), 0, 0, 16), -3);
  EXPECT_NE(QxShaderGetContext(0x10000100), nullptr);
  EXPECT_EQ(QxShaderGetGroupCount(16), 1u);
  // Cut inside the first entry's code: nothing is read past the end.
  for (size_t n : {size_t{40}, pack.size() / 2, pack.size() - 1}) {
    // The cut pack is copied into a vector of exactly n bytes. A negative code or a single created
    // entry is acceptable; two would mean that missing data was accepted.
    std::vector<uint8_t> cut(pack.begin(), pack.begin() + static_cast<long>(n));
    EXPECT_LT(QxShaderCreateFromPack(cut.data(), cut.size(), 0x10000700, 1, 5), 2) << n;
  }
  // A negative id stops the creation.
  bad = pack;
  // Ids are little-endian, so byte 3 is the top one: 0x10000100 becomes 0x80000100, which is
  // negative as a signed number.
  bad[32 + 3] = 0x80;
  EXPECT_EQ(QxShaderCreateFromPack(bad.data(), bad.size(), 0, 0, 18), -3);
}

TEST_F(ShaderTest, RefusedCodeFailsTheEntry) {
  std::vector<uint8_t> pack = Pack("shader 0x10000200\n");
  // Makes the device refuse the pixel shader. The entry must then give back what it had already
  // taken: the store shows no taken context, and the fixture's TearDown checks that no device
  // object is left.
  d3d9sim::InjectFailure("CreatePixelShader", E_FAIL);
  EXPECT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), -1);
  EXPECT_EQ(QxShaderGetContext(0x10000200), nullptr);
  EXPECT_EQ(QxShaderGetManager()->GetTakenCount(), 0u);
}

TEST_F(ShaderTest, ApplySetsShadersAndTheHeldDeclaration) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
  IDirect3DVertexDeclaration9* pDecl = QX::Shader::VertexFormatTable::Get().GetDeclaration(3);
  ASSERT_NE(pDecl, nullptr);
  // The declaration is kept with the shader and bound together with it, so it has to be set before
  // the shader goes to the device.
  QxShaderSetVertexDeclaration(0x10000100, pDecl);
  EXPECT_EQ(QxShaderSetOnDevice(Device(), 0x10000100), 0);
  EXPECT_EQ(d3d9sim::BoundVertexShader(Device()), QxShaderGetVertexShader(0x10000100));
  EXPECT_EQ(d3d9sim::BoundPixelShader(Device()), QxShaderGetPixelShader(0x10000100));
  EXPECT_EQ(d3d9sim::BoundDeclaration(Device()), pDecl);
  EXPECT_EQ(QxShaderSetOnDevice(Device(), 0x10000999), E_FAIL);
}

TEST_F(ShaderTest, PushedApplyUploadsTheValuesCapturedAtThePush) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
  const float a[4] = {1, 2, 3, 4}, b[4] = {9, 9, 9, 9};
  QxShaderSetParameter(0x10000100, "vTint", a);
  QxShaderSetParameter(0x10000100, "vGlow", a);
  QxDrawPushShaderApply(0x10000100);
  // This write comes after the push and must not reach the request already queued. The first Flush
  // still uploads 1 2 3 4, and the 9 appears with the second push.
  QxShaderSetParameter(0x10000100, "vTint", b);
  Flush();
  const std::array<float, 4> v = d3d9sim::VertexConstant(Device(), 4);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[3], 4.0f);
  // vGlow sits in pixel register 3, while vertex register 3 holds the matrix row 13 14 15 16
  // checked next. The two stages have separate registers.
  EXPECT_EQ(d3d9sim::PixelConstant(Device(), 3)[1], 2.0f);
  EXPECT_EQ(d3d9sim::VertexConstant(Device(), 3)[3], 16.0f);  // the matrix's last row
  QxDrawPushShaderApply(0x10000100);
  Flush();
  EXPECT_EQ(d3d9sim::VertexConstant(Device(), 4)[0], 9.0f);
}

TEST_F(ShaderTest, SamplerUploadBindsTheTextureWithItsStates) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
  // U mirror, V clamp, W border; point magnification, anisotropic minification, linear mip;
  // anisotropy 4.
  ASSERT_EQ(QxShaderSetParameterFourByName(0x10000100, "sDiffuse", 0xFFFFFFF1u, 0x03031231u, 0, 0.0f), 0);
  QxDrawPushShaderApply(0x10000100);
  Flush();
  // The expected numbers are Direct3D's address modes: 2 is mirror, 3 clamp and 4 border. Sampler
  // 2 is the register the pack gives sDiffuse.
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_ADDRESSU), 2u);
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_ADDRESSV), 3u);
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_ADDRESSW), 4u);
  // In Direct3D's filter values 1 is point, 2 linear and 3 anisotropic.
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_MAGFILTER), 1u);
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_MINFILTER), 3u);
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_MIPFILTER), 2u);
  EXPECT_EQ(d3d9sim::SamplerState(Device(), 2, D3DSAMP_MAXANISOTROPY), 4u);
}

// Calls the layout function directly, without a device. The source holds 1 to 16 in order, so each
// output value tells which element it came from.
TEST(ShaderParameterLayout, MatrixRegistersByClassAndShape) {
  float m[16];
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i + 1);
  float out[16];
  // Row-major 4x3: four registers, each the next three floats and a zero.
  ASSERT_EQ(QX::Shader::LayoutMatrixRegisters(2, 4, 3, m, out), 4u);
  EXPECT_EQ(out[0], 1.0f);
  EXPECT_EQ(out[2], 3.0f);
  EXPECT_EQ(out[3], 0.0f);
  // The second register starts with source element 3, because each row takes three floats and not
  // four. The last one holds 10 11 12 and a zero.
  EXPECT_EQ(out[4], 4.0f);
  EXPECT_EQ(out[14], 12.0f);
  EXPECT_EQ(out[15], 0.0f);
  // Row-major 4x4: as it is.
  ASSERT_EQ(QX::Shader::LayoutMatrixRegisters(2, 4, 4, m, out), 4u);
  EXPECT_EQ(std::memcmp(out, m, 64), 0);
  // Column-major 4x4: transposed.
  ASSERT_EQ(QX::Shader::LayoutMatrixRegisters(3, 4, 4, m, out), 4u);
  // Source element 4, the value 5, moves to position 1, and element 1, the value 2, moves to
  // position 4.
  EXPECT_EQ(out[1], 5.0f);
  EXPECT_EQ(out[4], 2.0f);
}

TEST_F(ShaderTest, ListItemsWithoutAConstantTakeNoRoomAndAShaderWithoutParametersNoBlock) {
  uint32_t before[3] = {};
  // The third word is compared with a second reading at the end, so it must be taken before the
  // shaders exist.
  QxShaderGetHeapInfo(before);
  const std::vector<uint8_t> pack = Pack(R"(
shader 0x10000300
vertex vMissing vector 0 listonly
vertex vOnlyInCode vector 1 codeonly
pixel mLocalOnPixel matrix 0 key=MATRIX_LOCAL_WORLD listonly
shader 0x10000301
)");
  ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
  for (uint32_t id : {0x10000300u, 0x10000301u}) {
    auto* c = dynamic_cast<QX::Shader::ShaderContext*>(QxShaderGetContext(id));
    ASSERT_NE(c, nullptr);
    // A parameter needs both a list item and a constant in the code. The first shader has items
    // that lack one or the other, the second has neither, and both end with empty lists.
    EXPECT_EQ(c->GetVertexParameters(), nullptr) << std::hex << id;
    EXPECT_EQ(c->GetPixelParameters(), nullptr) << std::hex << id;
    // Starts at 1 so that the expected 0 can come from nothing but the call.
    uint32_t n = 1;
    c->GetParameterSize(&n);
    EXPECT_EQ(n, 0u);
  }
  uint32_t after[3] = {};
  QxShaderGetHeapInfo(after);
  EXPECT_EQ(after[2], before[2]);
}

TEST_F(ShaderTest, ReaderChecksEveryEntryAgainstThePack) {
  const std::vector<uint8_t> pack = Pack(kTwoShaders);
  QX::Shader::QsxrReader r;
  ASSERT_EQ(r.Begin(pack.data(), pack.size()), 0);
  EXPECT_EQ(r.GetCount(), 2u);
  EXPECT_EQ(QxShaderGetPackEntryCount(pack.data(), pack.size()), 2u);
  // 31 bytes cannot hold the 32-byte header, and the count is then 0 rather than an error code.
  EXPECT_EQ(QxShaderGetPackEntryCount(pack.data(), 31), 0u);
  QX::Shader::QsxrEntry e;
  // Next returns 1 for an entry, 0 after the last and a negative code for a damaged one, so a loop
  // has to test for exactly 1.
  ASSERT_EQ(r.Next(&e), 1);
  EXPECT_EQ(e.nId, 0x10000100u);
  EXPECT_EQ(e.nVertexCount, 2u);
  EXPECT_EQ(e.nPixelCount, 2u);
  ASSERT_NE(e.pVertexCode, nullptr);
  ASSERT_EQ(r.Next(&e), 1);
  EXPECT_EQ(r.Next(&e), 0);
  // A name without its NUL inside the pack.
  std::vector<uint8_t> bad = pack;
  bad.resize(bad.size());
  // Finds the first name in two steps. The field at 0x10 of the entry leads to the table of record
  // offsets, and the first of these leads to the record whose leading word is the name's offset.
  // All are counted from byte 32.
  const uint32_t nRecords = 32 + (bad[32 + 0x10] | bad[33 + 0x10] << 8);
  const uint32_t nFirst = bad[nRecords] | bad[nRecords + 1] << 8;
  // Counted from byte 32, this offset is exactly the end of the pack, so not even the terminating
  // NUL lies inside.
  const uint32_t nToEnd = static_cast<uint32_t>(bad.size() - 32);
  std::memcpy(&bad[32 + nFirst], &nToEnd, 4);
  // Begin still succeeds, since it does not examine the names; the fault shows when Next reaches
  // the entry. The error then stays: a second call repeats -3 and does not move on to the intact
  // entry.
  ASSERT_EQ(r.Begin(bad.data(), bad.size()), 0);
  EXPECT_EQ(r.Next(&e), -3);
  EXPECT_EQ(r.Next(&e), -3);
}

}  // namespace
