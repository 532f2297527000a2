// CPU skinning: the blend of one vertex, the normal rebuild from a skin topology, bones outside
// the palette, the packed layout, topology relocation and its refusals, and the request
// functions through the geometry worker.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/model/SkinFixtures.h"
#include "engine/frontend/SkinKernels.h"
#include "engine/frontend/SkinTopology.h"
#include "engine/frontend/Skinning.h"

namespace {

using namespace QX::Draw::Geometry;
using orv_test::AlignedBytes;
using orv_test::SkinVertex;

// EXPECT_FLOAT_EQ allows a few units in the last place and takes -0 as equal to 0; the tests that
// need exact bits compare memory instead.
void ExpectVec(const float* p, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(p[0], x);
  EXPECT_FLOAT_EQ(p[1], y);
  EXPECT_FLOAT_EQ(p[2], z);
  EXPECT_FLOAT_EQ(p[3], w);
}

// Holds one matrix per bone for positions and a second one for directions, 16 floats each and all
// starting as identity. A test changes one of the two to show which palette a value went through.
struct Palette {
  explicit Palette(int n) : pos(64 * n), dir(64 * n) {
    for (int i = 0; i < n; ++i) orv_test::Identity(pos.floats() + 16 * i), orv_test::Identity(dir.floats() + 16 * i);
  }
  float* P(int i) { return pos.floats() + 16 * i; }
  float* D(int i) { return dir.floats() + 16 * i; }
  AlignedBytes pos, dir;
};

TEST(SkinningTest, OneFullWeightOnIdentityGivesTheInputWithFourthLaneOne) {
  Palette pal(1);
  SkinVertex v;
  v.p[0] = 1.5f, v.p[1] = -2.0f, v.p[2] = 3.0f, v.p[3] = 7.0f;  // the fourth lane is not read
  // The palette below has bone 5 as its first and only entry. All four slots must name it,
  // including the three with zero weight, because the range check does not look at the weights.
  for (int& b : v.b) b = 5;
  AlignedBytes in = orv_test::SkinSource({v}, 0), out(16);
  Skinning_P_4W32 c(pal.pos.floats(), pal.dir.floats(), 5, 1, out.data(), in.data(), 1);
  c.Execute();
  ExpectVec(out.floats(), 1.5f, -2.0f, 3.0f, 1.0f);
}

TEST(SkinningTest, HalfWeightsOnOppositeTranslationsCancel) {
  Palette pal(2);
  orv_test::Translation(pal.P(0), 1, 0, 0);
  orv_test::Translation(pal.P(1), -1, 0, 0);
  SkinVertex v;
  v.p[0] = 2, v.p[1] = 3, v.p[2] = 4;
  v.b[0] = 0, v.b[1] = 1, v.b[2] = 0, v.b[3] = 0;  // zero-weight slots still name a valid bone
  // The two halves add to 0.5 * (2 + 1) + 0.5 * (2 - 1) = 2 in x, so the translations cancel and
  // the input position returns.
  v.w[0] = 0.5f, v.w[1] = 0.5f, v.w[2] = 0, v.w[3] = 0;
  AlignedBytes in = orv_test::SkinSource({v}, 0), out(16);
  Skinning_P_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 2, out.data(), in.data(), 1);
  c.Execute();
  ExpectVec(out.floats(), 2, 3, 4, 1);
}

TEST(SkinningTest, AFourthLaneOfTwoHalvesThatBone) {
  Palette pal(1);
  // Element 15 makes the transformed fourth lane 2, and the position is divided by it: (4, 6, 8) /
  // 2 = (2, 3, 4), with the output's fourth lane back at 1.
  pal.P(0)[15] = 2.0f;
  SkinVertex v;
  v.p[0] = 4, v.p[1] = 6, v.p[2] = 8;
  AlignedBytes in = orv_test::SkinSource({v}, 0), out(16);
  Skinning_P_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 1, out.data(), in.data(), 1);
  c.Execute();
  ExpectVec(out.floats(), 2, 3, 4, 1);
}

TEST(SkinningTest, DirectionsUseTheDirectionPaletteAndAreNotNormalised) {
  Palette pal(1);
  orv_test::Translation(pal.P(0), 10, 0, 0);
  // The translation sits in the position palette and the scale in the direction palette, so a
  // mix-up would show in either output. Direction (1, 1, 0) becomes (2, 1, 0) and keeps that
  // length, and directions end with a fourth lane of 0.
  pal.D(0)[0] = 2.0f;  // scales x of directions
  SkinVertex v;
  v.d[0][0] = 1, v.d[0][1] = 1;
  v.d[1][2] = 3;
  v.d[2][1] = -1;
  AlignedBytes in = orv_test::SkinSource({v}, 3), out(64);
  Skinning_PNBT_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 1, out.data(), in.data(), 1);
  c.Execute();
  ExpectVec(out.floats(), 10, 0, 0, 1);
  ExpectVec(out.floats() + 4, 2, 1, 0, 0);
  ExpectVec(out.floats() + 8, 0, 0, 3, 0);
  ExpectVec(out.floats() + 12, 0, -1, 0, 0);
}

TEST(SkinningTest, ABoneOutsideThePaletteZeroesItsVertexOnly) {
  Palette pal(2);
  SkinVertex a, b;
  a.p[0] = 1;
  b.p[0] = 2;
  // Slot 3 has weight 0, yet its bad bone still zeroes the position and the normal of the vertex,
  // fourth lanes included.
  b.b[3] = 2;  // entry 2 of a two-entry palette
  AlignedBytes in = orv_test::SkinSource({a, b}, 1), out(64);
  // The fill shows that the zeros of the refused vertex are really written and not just left over
  // from a fresh buffer.
  std::memset(out.data(), 0x7F, 64);
  Skinning_PN_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 2, out.data(), in.data(), 2);
  c.Execute();
  ExpectVec(out.floats(), 1, 0, 0, 1);
  ExpectVec(out.floats() + 8, 0, 0, 0, 0);
  ExpectVec(out.floats() + 12, 0, 0, 0, 0);
}

TEST(SkinningTest, PackedPositionLayoutBlendsAllFourBonesAndLeavesTheNormalBytes) {
  Palette pal(4);
  for (int i = 0; i < 4; ++i) orv_test::Translation(pal.P(i), static_cast<float>(4 * i), 0, 0);
  // A packed vertex is 12 bytes of position, 8 of normal, 16 of bones and 16 of weights, 52 in
  // all; the output keeps the first 20. The normal bytes are 0xAB in the input and 0xCD in the
  // output, so a copied normal could be told from an untouched one.
  uint8_t in[52] = {};
  const float p[3] = {1, 2, 3};
  const int32_t bones[4] = {0, 1, 2, 3};
  const float w[4] = {0.25f, 0.25f, 0.25f, 0.25f};
  std::memcpy(in, p, 12);
  std::memset(in + 12, 0xAB, 8);
  std::memcpy(in + 20, bones, 16);
  std::memcpy(in + 36, w, 16);
  uint8_t out[20];
  std::memset(out, 0xCD, 20);
  Skinning_P32N16_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 4, out, in, 1);
  c.Execute();
  float q[3];
  std::memcpy(q, out, 12);
  EXPECT_FLOAT_EQ(q[0], 1 + 6);  // (0 + 4 + 8 + 12) / 4
  EXPECT_FLOAT_EQ(q[1], 2);
  EXPECT_FLOAT_EQ(q[2], 3);
  for (int i = 12; i < 20; ++i) EXPECT_EQ(out[i], 0xCD);
}

TEST(SkinningTest, NormaliseRule) {
  float out[4];
  const float inf = INFINITY;
  // The length comes from x, y and z alone, sqrt(9 + 16) = 5, but all four lanes are divided by
  // it, so the fourth becomes 5 / 5 = 1.
  const float a[4] = {3, 0, 4, 5};
  NormaliseVector(a, out);
  ExpectVec(out, 0.6f, 0, 0.8f, 1);
  const float z[4] = {0, 0, 0, 9};
  NormaliseVector(z, out);
  ExpectVec(out, 0, 0, 0, 0);
  const float big[4] = {inf, 0, 0, 0};
  NormaliseVector(big, out);
  // NaN compares unequal to itself, so the infinite case is checked by its bits.
  uint32_t bits;
  std::memcpy(&bits, &out[3], 4);
  EXPECT_EQ(bits, 0x7FC00000u);
}

// Every layout's blend against the whole-matrix form of the kernels (all four bones' rows
// fetched, then each output), bit for bit, over random palettes and vertices; a bone outside
// the palette zeroes its vertex.
TEST(SkinningTest, TheBlendMatchesTheWholeMatrixFormBitForBit) {
  constexpr int kBones = 6, kVertices = 64;
  uint32_t seed = 99;
  // A fixed seed makes each run use the same values, so a mismatch can be repeated. The results
  // lie from -2 to just below 2 in steps of 1/500.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(seed >> 8) % 2000) / 500.0f - 2.0f;
  };
  Palette pal(kBones);
  for (int b = 0; b < kBones; ++b)
    for (int i = 0; i < 16; ++i) pal.P(b)[i] = next(), pal.D(b)[i] = next();
  for (int b = 0; b < kBones; ++b) pal.P(b)[15] = 2.5f + next();  // keep the fourth lane away from 0
  std::vector<SkinVertex> vs(kVertices);
  for (int v = 0; v < kVertices; ++v) {
    for (int i = 0; i < 4; ++i) vs[v].p[i] = next(), vs[v].w[i] = next();
    for (auto& d : vs[v].d)
      for (float& f : d) f = next();
    // The numbers run from 1 to 5, which matches the palette below with first bone 1 and kBones -
    // 1 = 5 entries. Vertices 7 and 9 are then pushed outside it, one on either side.
    for (int k = 0; k < 4; ++k) vs[v].b[k] = 1 + (v * 3 + k * 5) % (kBones - 1);
  }
  vs[7].b[2] = kBones + 1;  // past the palette (first bone 1, count kBones - 1)
  vs[9].b[0] = 0;           // below it
  // The tag argument carries the layout's type and is never executed, so it can be built from null
  // pointers.
  auto check = [&](auto tag, int nDirs) {
    using T = decltype(tag);
    SCOPED_TRACE(nDirs);
    AlignedBytes in = orv_test::SkinSource(vs, nDirs), out(16 * (nDirs + 1) * kVertices);
    // The palette pointers skip matrix 0 because entry 0 stands for the first bone, which is 1
    // here. The pointer offset and the first bone must change together, or bones would be looked
    // up in the wrong matrix.
    T c(pal.pos.floats() + 16, pal.dir.floats() + 16, 1, kBones - 1, out.data(), in.data(), kVertices);
    c.Execute();
    const Skin::Palette sp{pal.pos.floats() + 16, pal.dir.floats() + 16, 1, kBones - 1};
    // Input stride in floats: position and directions at 4 each, then 4 bones and 4 weights. One
    // direction gives 4 * 2 + 8 = 16 floats, or 64 bytes.
    const int nIn = 4 * (nDirs + 1) + 8;
    for (int v = 0; v < kVertices; ++v) {
      const float* pIn = in.floats() + nIn * v;
      // The expected vertex starts as zeros and stays so when Load refuses a bone, which is what
      // the kernel has to write for vertices 7 and 9.
      float want[16] = {};
      Skin::Bones b;
      if (b.Load(sp, reinterpret_cast<const int32_t*>(pIn + 4 * (nDirs + 1)), pIn + 4 * (nDirs + 1) + 4, nDirs > 0)) {
        // The aligned load needs the 16-byte alignment that AlignedBytes gives, while want is a
        // plain array and takes the unaligned store.
        _mm_storeu_ps(want, b.Point(_mm_load_ps(pIn)));
        for (int i = 1; i <= nDirs; ++i) _mm_storeu_ps(want + 4 * i, b.Direction(_mm_load_ps(pIn + 4 * i)));
      }
      EXPECT_EQ(std::memcmp(out.floats() + 4 * (nDirs + 1) * v, want, 16 * (nDirs + 1)), 0) << "vertex " << v;
    }
  };
  check(Skinning_P_4W32(nullptr, nullptr, 0, 0, nullptr, nullptr, 0), 0);
  check(Skinning_PN_4W32(nullptr, nullptr, 0, 0, nullptr, nullptr, 0), 1);
  check(Skinning_PNB_4W32(nullptr, nullptr, 0, 0, nullptr, nullptr, 0), 2);
  check(Skinning_PNBT_4W32(nullptr, nullptr, 0, 0, nullptr, nullptr, 0), 3);
}

// The rule as plain scalar code: v / sqrt((x x + y y) + z z) in every lane, NaN for an
// infinite length, zero for a zero one.
void ScalarNormalise(const float* v, float* out) {
  // The order of the additions is part of the rule: floating-point sums round differently when
  // regrouped, and the caller compares bits.
  const float l = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  if (std::isinf(l) && l > 0) {
    for (int i = 0; i < 4; ++i) out[i] = std::nanf("");
    return;
  }
  const float r = std::sqrt(l);
  // A NaN length is neither infinite nor equal to 0, so it reaches the division and makes the
  // whole output NaN without a case of its own.
  for (int i = 0; i < 4; ++i) out[i] = r == 0.0f ? 0.0f : v[i] / r;
}

TEST(SkinningTest, NormaliseMatchesTheScalarRuleBitForBit) {
  // These hit the ends of the float range: 1e-30 squared underflows to 0, so that vector counts as
  // zero length, and 1e30 squared overflows to infinity and gives NaN. 1e-40 is already denormal
  // before it is squared.
  const float kTiny = 1e-30f, kDenormal = 1e-40f, kHuge = 1e30f;
  std::vector<std::array<float, 4>> cases = {
      {3, 0, 4, 5}, {0, 0, 0, 9}, {-0.0f, 0, 0, 1}, {kTiny, kTiny, 0, 0}, {kDenormal, 0, -kDenormal, 2},
      {kHuge, kHuge, 0, 0}, {1, 2, 3, std::nanf("")}, {std::nanf(""), 0, 0, 0}, {-INFINITY, 1, 0, 0}};
  uint32_t seed = 12345;
  for (int i = 0; i < 2000; ++i) {
    std::array<float, 4> v;
    for (float& f : v) {
      seed = seed * 1664525u + 1013904223u;
      // The scale runs from 2^-50 to 2^-11, which spreads the lanes over many magnitudes so that
      // the rounding of the sum and the root is exercised.
      f = static_cast<float>(static_cast<int32_t>(seed)) * std::ldexp(1.0f, static_cast<int>(seed % 40) - 50);
    }
    cases.push_back(v);
  }
  for (const auto& v : cases) {
    float got[4], want[4];
    NormaliseVector(v.data(), got);
    ScalarNormalise(v.data(), want);
    for (int i = 0; i < 4; ++i) {
      // The sign and payload of a NaN may differ between the two computations, so being NaN is
      // enough here; other lanes must match to the bit.
      if (std::isnan(want[i])) {
        EXPECT_TRUE(std::isnan(got[i])) << v[0] << " " << v[1] << " " << v[2] << " lane " << i;
      } else {
        uint32_t a, b;
        std::memcpy(&a, &got[i], 4);
        std::memcpy(&b, &want[i], 4);
        EXPECT_EQ(a, b) << v[0] << " " << v[1] << " " << v[2] << " lane " << i;
      }
    }
  }
}

// Owns an aligned, relocated copy of a topology block together with its first record. pRecord
// points into the block, so the case must outlive any skinning run that uses it.
struct TopologyCase {
  AlignedBytes block;
  NormalTopology* pRecord = nullptr;
  TopologyCase(const std::vector<uint16_t>& tris, const std::vector<std::vector<uint16_t>>& adj, bool bResult) {
    const std::vector<uint8_t> b = orv_test::TopologyBlock(tris, adj, bResult);
    // The builder's byte vector is not guaranteed to start on a 16-byte boundary, so the bytes
    // move into an aligned buffer before relocation.
    block = AlignedBytes(b.size());
    std::memcpy(block.data(), b.data(), b.size());
    size = b.size();
    // gtest's ASSERT macros return from the function and cannot be used in a constructor, so tests
    // that depend on the record check it themselves or fail later.
    EXPECT_TRUE(RelocateSkinTopology(block.data(), size));
    pRecord = FindNormalTopology(block.data(), 0, 0);
  }
  size_t size = 0;
};

AlignedBytes Triangle(Palette& pal, const float (*pos)[3], int n) {
  std::vector<SkinVertex> vs(n);
  for (int i = 0; i < n; ++i) {
    std::memcpy(vs[i].p, pos[i], 12);
    // The source normal points along x, while the triangles in the xy plane have a face normal
    // along z, so a rebuilt normal cannot be confused with a blended one.
    vs[i].d[0][0] = 1;  // a blended normal the rebuild replaces
  }
  (void)pal;
  return orv_test::SkinSource(vs, 1);
}

TEST(SkinningTest, TheRebuildGivesTheFaceNormalWithAndWithoutResultScratch) {
  const float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (bool bResult : {false, true}) {
    SCOPED_TRACE(bResult);
    Palette pal(1);
    // One triangle, with all three vertices listing it as their neighbour. Its edges (1, 0, 0) and
    // (0, 1, 0) have the cross product (0, 0, 1), and each vertex takes that over as its normal.
    TopologyCase t({0, 1, 2}, {{0}, {0}, {0}}, bResult);
    ASSERT_NE(t.pRecord, nullptr);
    EXPECT_EQ(t.pRecord->ResultScratch() != nullptr, bResult);
    AlignedBytes in = Triangle(pal, pos, 3), out(96);
    Skinning_PN_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 1, out.data(), in.data(), 3);
    // The topology is attached between construction and Execute; without it the blended source
    // normals stay in the output.
    c.m_pTopology = t.pRecord;
    c.Execute();
    for (int v = 0; v < 3; ++v) {
      ExpectVec(out.floats() + 8 * v, pos[v][0], pos[v][1], pos[v][2], 1);
      ExpectVec(out.floats() + 8 * v + 4, 0, 0, 1, 0);
    }
    ExpectVec(t.pRecord->FaceScratch(), 0, 0, 1, 0);
  }
}

TEST(SkinningTest, ADegenerateTriangleGivesZeroNormals) {
  // The three points lie on one line, so the cross product of the edges is 0. The normalise rule
  // turns that into zeros, and the vertices inherit zeros instead of NaN.
  const float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  Palette pal(1);
  TopologyCase t({0, 1, 2}, {{0}, {0}, {0}}, false);
  AlignedBytes in = Triangle(pal, pos, 3), out(96);
  Skinning_PN_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 1, out.data(), in.data(), 3);
  c.m_pTopology = t.pRecord;
  c.Execute();
  for (int v = 0; v < 3; ++v) ExpectVec(out.floats() + 8 * v + 4, 0, 0, 0, 0);
}

TEST(SkinningTest, TrianglesPastTheVertexCountReadNothing) {
  // Vertex count 0: no vertex is written and every face normal is zero.
  Palette pal(1);
  TopologyCase t({0, 1, 2}, {{0}, {0}, {0}}, true);
  std::memset(t.pRecord->FaceScratch(), 0x7F, 16);
  AlignedBytes out(16);
  std::memset(out.data(), 0x11, 16);
  // The source is null and the count 0, so indices 0, 1 and 2 all lie past the end. The face
  // scratch was filled beforehand, so its zeros must have been written, while the output has to
  // keep its 0x11.
  Skinning_PN_4W32 c(pal.pos.floats(), pal.dir.floats(), 0, 1, out.data(), nullptr, 0);
  c.m_pTopology = t.pRecord;
  c.Execute();
  ExpectVec(t.pRecord->FaceScratch(), 0, 0, 0, 0);
  EXPECT_EQ(out.data()[0], 0x11);
}

TEST(SkinTopologyTest, RelocationMarksTheBlockOnceAndLooksUpRecords) {
  const std::vector<uint8_t> b = orv_test::TopologyBlock({0, 1, 2}, {{0}, {0}, {0}}, true);
  AlignedBytes block(b.size());
  std::memcpy(block.data(), b.data(), b.size());
  EXPECT_EQ(FindNormalTopology(block.data(), 0, 0), nullptr);  // not relocated yet
  ASSERT_TRUE(RelocateSkinTopology(block.data(), b.size()));
  // Bit 0x80 of byte 12 marks a relocated block. The second call below must see it, accept the
  // block and change no byte; adjusting the offsets twice would ruin them.
  EXPECT_EQ(block.data()[12] & 0x80, 0x80);
  std::vector<uint8_t> once(block.data(), block.data() + b.size());
  ASSERT_TRUE(RelocateSkinTopology(block.data(), b.size()));
  EXPECT_EQ(std::memcmp(once.data(), block.data(), b.size()), 0);
  NormalTopology* r = FindNormalTopology(block.data(), 0, 0);
  ASSERT_NE(r, nullptr);
  // The builder puts the single record at byte 32, and the lookup hands out a pointer into the
  // block, not a copy.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(r), block.data() + 32);
  EXPECT_EQ(r->nTriangleCount, 1u);
  EXPECT_EQ(r->Triangles()[2], 2);
  // The vertex count comes from the number of adjacency lists, three here.
  EXPECT_EQ(r->VertexCount(), 3u);
  EXPECT_EQ(FindNormalTopology(block.data(), 1, 0), nullptr);
  EXPECT_EQ(FindNormalTopology(block.data(), 0, 1), nullptr);

  // The current topology follows the walk's group and submesh numbers.
  QxModelSetSkinTopology(block.data());
  QxModelSetTopologyMesh(0);
  QxModelSetTopologySubmesh(0);
  EXPECT_EQ(QxModelGetNormalTopology(), r);
  // The block has one submesh, so number 3 finds no record, and the current topology becomes null
  // rather than keeping the previous one.
  QxModelSetTopologySubmesh(3);
  EXPECT_EQ(QxModelGetNormalTopology(), nullptr);
  QxModelSetSkinTopology(nullptr);
  EXPECT_EQ(QxModelGetNormalTopology(), nullptr);
}

TEST(SkinTopologyTest, GroupsSharingASubmeshTableCheckTheLongestCount) {
  std::vector<uint8_t> b = orv_test::TopologyBlock({0, 1, 2}, {{0}, {0}, {0}}, false);
  // A second group entry at the end, on the same submesh table with two entries: the second
  // entry lies past the table's first word, over the record.
  const size_t at = b.size();
  b.resize(at + 8, 0);
  // The group table moves to the end because the old one has room for one word before the group
  // entry at 20. It now names that entry and a second one at the end, both pointing to the submesh
  // table at 28.
  orv_test::Put32(b, 0, static_cast<uint32_t>(at + 8));  // new group table
  b.resize(at + 16, 0);
  orv_test::Put32(b, at + 8, 20);
  orv_test::Put32(b, at + 12, static_cast<uint32_t>(at));
  orv_test::Put16(b, 4, 2);
  orv_test::Put32(b, at, 28);
  // Two entries would stretch the table from byte 28 to 36, into the record at 32. The first
  // group's count of 1 is fine for the same table, so having checked it for one group does not
  // settle it for the other.
  orv_test::Put16(b, at + 4, 2);
  AlignedBytes block(b.size());
  std::memcpy(block.data(), b.data(), b.size());
  EXPECT_FALSE(RelocateSkinTopology(block.data(), b.size()));
  orv_test::Put16(b, at + 4, 1);  // the same count: the table is shared
  std::memcpy(block.data(), b.data(), b.size());
  ASSERT_TRUE(RelocateSkinTopology(block.data(), b.size()));
  // Equal counts let both groups share the table, so they resolve to the same record.
  EXPECT_EQ(FindNormalTopology(block.data(), 0, 0), FindNormalTopology(block.data(), 1, 0));
  EXPECT_NE(FindNormalTopology(block.data(), 1, 0), nullptr);
}

TEST(SkinTopologyTest, BadBlocksAreRefusedUnchanged) {
  using Edit = void (*)(std::vector<uint8_t>&);
  const std::vector<uint16_t> tris = {0, 1, 2};
  const std::vector<std::vector<uint16_t>> adj = {{0}, {0}, {0}};
  // The edits rely on the builder's layout: group table at 16, group entry at 20, submesh table at
  // 28, record at 32, triangles at 64 and lists from 70. Offsets inside the record count from the
  // record, so a face scratch offset of 32 means byte 64, the triangles.
  const struct {
    const char* name;
    Edit edit;
  } cases[] = {
      {"version 2", [](std::vector<uint8_t>& b) { orv_test::Put16(b, 10, 2); }},
      {"group table past the end", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 0, 0xFFFF0); }},
      {"group count past the table", [](std::vector<uint8_t>& b) { orv_test::Put16(b, 4, 0x4000); }},
      {"group entry past the end", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 16, 0x7FFFFFF0); }},
      {"submesh count past the end", [](std::vector<uint8_t>& b) { orv_test::Put16(b, 24, 0x3000); }},
      {"record past the end", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 28, static_cast<uint32_t>(b.size() - 8)); }},
      {"triangle count past the end", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 32, 5000); }},
      {"triangle index without a list", [](std::vector<uint8_t>& b) { orv_test::Put16(b, 64 + 4, 3); }},
      {"list names a missing triangle", [](std::vector<uint8_t>& b) { orv_test::Put16(b, 70, 1); }},
      {"unterminated lists", [](std::vector<uint8_t>& b) {
         // Writing 0 over all that follows the triangles removes each 0xFFFF terminator, so the
         // walk has to stop at the end of the block by itself.
         for (size_t i = 70; i < b.size(); i += 2) orv_test::Put16(b, i, 0);
       }},
      {"face scratch missing", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 32 + 28, 0); }},
      {"face scratch on the triangles", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 32 + 28, 32); }},
      {"result scratch past the end", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 32 + 24, 0xFFFFFFE0u); }},
      {"result scratch on the record", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 32 + 24, 16); }},
      {"result scratch too small", [](std::vector<uint8_t>& b) {
         // This leaves 64 bytes before the end of the block, enough for one vertex, while three
         // vertices need 192.
         orv_test::Put32(b, 32 + 24, static_cast<uint32_t>(b.size() - 32 - 64));
       }},
      {"result scratch on the face scratch", [](std::vector<uint8_t>& b) {
         uint32_t face;
         std::memcpy(&face, b.data() + 32 + 28, 4);
         orv_test::Put32(b, 32 + 24, face);
       }},
      {"face scratch inside the result scratch", [](std::vector<uint8_t>& b) {
         uint32_t result;
         std::memcpy(&result, b.data() + 32 + 24, 4);
         orv_test::Put32(b, 32 + 28, result + 32);
       }},
      {"scratch misaligned", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 32 + 28, 64 + 8); }},
      {"two tables share a word", [](std::vector<uint8_t>& b) { orv_test::Put32(b, 20, 16); }},
      {"marked relocated with offsets that do not hold", [](std::vector<uint8_t>& b) {
         b[12] |= 0x80;
         orv_test::Put32(b, 0, 0xFFFFFFF0u);  // before the block
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = orv_test::TopologyBlock(tris, adj, true);
    c.edit(b);
    AlignedBytes block(b.size());
    std::memcpy(block.data(), b.data(), b.size());
    EXPECT_FALSE(RelocateSkinTopology(block.data(), b.size()));
    // The comparison is with the edited bytes: a refusal must not leave the block half relocated
    // or marked, even when the fault lies in the last field looked at.
    EXPECT_EQ(std::memcmp(block.data(), b.data(), b.size()), 0);
  }
  // Twelve bytes end just before byte 12, where the relocation mark is kept.
  std::vector<uint8_t> tiny(12, 0);
  EXPECT_FALSE(RelocateSkinTopology(tiny.data(), tiny.size()));
}

class SkinningRequestTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(RequestManager::Get().Start(), 1); }
  void TearDown() override {
    // The current topology is global and points into a block owned by the test body, which is gone
    // by now, so it is cleared before the next test can use it.
    QxModelSetSkinTopology(nullptr);
    RequestManager::Get().Stop();
  }
  // Waits for the queued geometry work. The requests hold raw pointers to buffers local to the
  // tests, so this has to run before the output is read or the buffers are destroyed.
  static void Drain() { RequestManager::Get().FrameSync(0, 0); }
};

TEST_F(SkinningRequestTest, AcceptedCodesRunOnTheWorkerWithTheCurrentTopology) {
  const float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  Palette pal(1);
  TopologyCase t({0, 1, 2}, {{0}, {0}, {0}}, true);
  QxModelSetSkinTopology(t.block.data());
  QxModelSetTopologyMesh(0);
  QxModelSetTopologySubmesh(0);
  AlignedBytes in = Triangle(pal, pos, 3), out(96);
  CreateSkinningRequest(0x111, pal.pos.floats(), pal.dir.floats(), 0, 0, out.data(), in.data(), 3);
  Drain();
  ExpectVec(out.floats() + 4, 0, 0, 1, 0);
}

TEST_F(SkinningRequestTest, UnknownCodesAndKindsTakeNoSlot) {
  const uint32_t nFree = RequestManager::Get().GetFreeSlotCount();
  AlignedBytes out(16);
  for (uint32_t code : {0x00u, 0x14u, 0x15u, 0x19u, 0x20u, 0x1Fu})
    CreateSkinningRequest(code, nullptr, nullptr, 0, 0, out.data(), nullptr, 0);
  // 63 and 80 are the neighbours of the range 64 to 79 that is submitted below.
  for (uint32_t kind : {0u, 63u, 80u}) CreateSkinningW4Request(kind, nullptr, nullptr, 0, 0, out.data(), nullptr, 0);
  // Checked without draining first, since a drained slot would be free again and hide that a
  // refused code had taken one.
  EXPECT_EQ(RequestManager::Get().GetFreeSlotCount(), nFree);
  for (uint32_t code : {0x10u, 0x16u, 0x17u, 0x18u}) {
    EXPECT_TRUE(IsSkinningLayout(code));
    // A vertex count of 0 lets these run with null palettes and a null source. After the drain the
    // free count must be back where it began, so no finished request keeps its slot.
    CreateSkinningRequest(code, nullptr, nullptr, 0, 0, out.data(), nullptr, 0);
  }
  for (uint32_t kind = 64; kind < 80; ++kind)
    CreateSkinningW4Request(kind, nullptr, nullptr, 0, 0, out.data(), nullptr, 0);
  Drain();
  EXPECT_EQ(RequestManager::Get().GetFreeSlotCount(), nFree);
}

}  // namespace

namespace {

// One group of nRecords records on one triangle list of nTriangles triangles (0, 1, 2), three
// adjacency lists and one face scratch; record k states nTriangles - k * nStep triangles.
std::vector<uint8_t> SharedListBlock(uint32_t nRecords, uint32_t nTriangles, uint32_t nStep) {
  std::vector<uint8_t> b(16, 0);
  orv_test::Put32(b, 0, 16);
  orv_test::Put16(b, 4, 1);
  orv_test::Put16(b, 10, 3);
  orv_test::Put32(b, 16, 20);
  orv_test::Put32(b, 20, 28);
  orv_test::Put16(b, 24, static_cast<uint16_t>(nRecords));
  // For 64 records the submesh table ends at 28 + 256 = 284, so the records start at 288, the next
  // multiple of 16. Triangles take 6 bytes each, the three lists 12 bytes together and the face
  // scratch 16 bytes a triangle.
  const size_t r0 = (28 + 4 * nRecords + 15) & ~size_t{15};
  const size_t tl = r0 + 32 * nRecords, ad = tl + 6 * nTriangles, fs = (ad + 12 + 15) & ~size_t{15};
  b.resize(fs + 16 * nTriangles, 0);
  for (uint32_t k = 0; k < nRecords; ++k) {
    const size_t r = r0 + 32 * k;
    orv_test::Put32(b, 28 + 4 * k, static_cast<uint32_t>(r));
    orv_test::Put32(b, r, nTriangles - k * nStep);
    // Offsets are relative to their own record, so each record stores a different number that
    // leads to the same list.
    orv_test::Put32(b, r + 4, static_cast<uint32_t>(tl - r));
    orv_test::Put32(b, r + 12, static_cast<uint32_t>(ad - r));
    orv_test::Put32(b, r + 28, static_cast<uint32_t>(fs - r));
  }
  for (uint32_t t = 0; t < nTriangles; ++t)
    for (uint16_t v = 0; v < 3; ++v) orv_test::Put16(b, tl + 6 * t + 2 * v, v);
  // Each list takes 4 bytes: triangle 0 and the terminator.
  for (int v = 0; v < 3; ++v) orv_test::Put16(b, ad + 4 * v, 0), orv_test::Put16(b, ad + 4 * v + 2, 0xFFFF);
  return b;
}

}  // namespace

// Records that share their lists walk them once; lists walked again under other counts stop
// at the block's size.
TEST(SkinTopologyTest, SharedListsAreWalkedOnceAndOverlappingOnesBounded) {
  for (uint32_t nStep : {0u, 1u}) {
    SCOPED_TRACE(nStep);
    const std::vector<uint8_t> b = SharedListBlock(64, 300, nStep);
    AlignedBytes block(b.size());
    std::memcpy(block.data(), b.data(), b.size());
    // With step 0 the 64 records agree on 300 triangles and one walk serves them all. With step 1
    // the counts fall from 300 to 237, and walking each list anew would read 17184 triangles,
    // about 103000 bytes, from a block of 8960, so it is refused.
    EXPECT_EQ(RelocateSkinTopology(block.data(), b.size()), nStep == 0);
    if (nStep == 0) {
      EXPECT_NE(FindNormalTopology(block.data(), 0, 63), nullptr);
    } else {
      EXPECT_EQ(std::memcmp(block.data(), b.data(), b.size()), 0);
    }
  }
}

namespace {

// A quarter turn about x in the row-vector convention: y goes to z, z to -y.
void QuarterTurnX(float* m) {
  orv_test::Identity(m);
  m[5] = 0.0f, m[6] = 1.0f;
  m[9] = -1.0f, m[10] = 0.0f;
}

}  // namespace

// The topology the actor's draw makes current (QxModelSetNormalTopology) rebuilds the normals
// of the posed triangle on the geometry worker: they follow the bone's turn, while without a
// topology the skinned normals keep the source's blend.
TEST_F(SkinningRequestTest, TheRebuiltNormalsFollowThePose) {
  const float pos[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  TopologyCase t({0, 1, 2}, {{0}, {0}, {0}}, true);
  for (bool bTurned : {false, true}) {
    SCOPED_TRACE(bTurned);
    Palette pal(1);
    if (bTurned) {
      QuarterTurnX(pal.P(0));
      // Both palettes get the turn: the position matrix poses the triangle the rebuild works from,
      // and the direction matrix turns the blended normal that the rebuild replaces.
      QuarterTurnX(pal.D(0));
    }
    QxModelSetNormalTopology(t.block.data());
    QxModelSetTopologyMesh(0);
    QxModelSetTopologySubmesh(0);
    AlignedBytes in = Triangle(pal, pos, 3), out(96);
    CreateSkinningRequest(0x111, pal.pos.floats(), pal.dir.floats(), 0, 0, out.data(), in.data(), 3);
    Drain();
    // Cleared after the drain, so the requests of this pass still run with the topology and the
    // last request below runs without one.
    QxModelSetNormalTopology(nullptr);
    for (int v = 0; v < 3; ++v) {
      if (bTurned) {
        // The turn takes (x, y, 0) to (x, 0, y), so the edges become (1, 0, 0) and (0, 0, 1), and
        // their cross product is (0, -1, 0).
        ExpectVec(out.floats() + 8 * v, pos[v][0], 0, pos[v][1], 1);
        ExpectVec(out.floats() + 8 * v + 4, 0, -1, 0, 0);
      } else {
        ExpectVec(out.floats() + 8 * v + 4, 0, 0, 1, 0);
      }
    }
  }
  // No current topology: the blended source normal (1, 0, 0) comes through the turn unchanged.
  Palette pal(1);
  QuarterTurnX(pal.P(0));
  QuarterTurnX(pal.D(0));
  AlignedBytes in = Triangle(pal, pos, 3), out(96);
  CreateSkinningRequest(0x111, pal.pos.floats(), pal.dir.floats(), 0, 0, out.data(), in.data(), 3);
  Drain();
  // The source normal lies on the axis of the turn, so it stays (1, 0, 0), which differs from both
  // rebuilt normals above.
  ExpectVec(out.floats() + 4, 1, 0, 0, 0);
}
