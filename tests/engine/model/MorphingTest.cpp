// Morph-target blending: rigid positions and normalised directions, the skinned pass with the
// base vertex's bones, target counts 0 and above the record, and the request functions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/frontend/Morphing.h"
#include "engine/model/SkinFixtures.h"

namespace {

using namespace QX::Draw::Geometry;
using orv_test::AlignedBytes;
using orv_test::SkinVertex;

void ExpectVec(const float* p, float x, float y, float z, float w) {
  EXPECT_FLOAT_EQ(p[0], x);
  EXPECT_FLOAT_EQ(p[1], y);
  EXPECT_FLOAT_EQ(p[2], z);
  EXPECT_FLOAT_EQ(p[3], w);
}

SkinVertex At(float x, float y, float z) {
  SkinVertex v;
  v.p[0] = x, v.p[1] = y, v.p[2] = z, v.p[3] = 1;
  return v;
}

// Weight 0 belongs to the base and weight i + 1 to target i, so the weight list is one longer than
// the target list. The zeroed record leaves unused targets null and unused weights 0.
MorphRecord Record(std::initializer_list<const void*> targets, std::initializer_list<float> weights) {
  MorphRecord r{};
  uint32_t i = 0;
  for (const void* t : targets) r.apTarget[i++] = t;
  r.nTargetCount = i;
  i = 0;
  for (float w : weights) r.afWeight[i++] = w;
  return r;
}

TEST(MorphingTest, RigidPositionsBlendAllFourLanes) {
  AlignedBytes base = orv_test::SkinSource({At(0, 0, 0)}, 0), target = orv_test::SkinSource({At(4, 0, 0)}, 0);
  // The fourth lane is blended like the other three, so weights that do not add up to one show in
  // it: 0.5 and 0.25 give x = 0.5 * 0 + 0.25 * 4 = 1 and w = 0.5 + 0.25 = 0.75.
  const struct {
    float w0, w1;
    float x, w;
  } cases[] = {{0.25f, 0.75f, 3, 1}, {1, 0, 0, 1}, {0.5f, 0.25f, 1, 0.75f}};
  for (const auto& c : cases) {
    AlignedBytes out(16);
    const MorphRecord r = Record({target.data()}, {c.w0, c.w1});
    Morphing_P m(out.data(), base.data(), 1, &r);
    m.Execute();
    ExpectVec(out.floats(), c.x, 0, 0, c.w);
  }
}

TEST(MorphingTest, RigidNormalsAreNormalisedAndAZeroBlendIsZero) {
  SkinVertex a = At(0, 0, 0), b = At(0, 0, 0), c = At(0, 0, 0);
  a.d[0][0] = 1;
  b.d[0][1] = 1;
  c.d[0][0] = -1;
  AlignedBytes base = orv_test::SkinSource({a, a}, 1);
  AlignedBytes target = orv_test::SkinSource({b, c}, 1);
  AlignedBytes out(64);
  // Vertex 0 blends to (0.5, 0.5, 0), which normalises to sqrt(0.5) in x and y. Vertex 1 blends
  // two opposite normals to zero length and must come out as zeros, not as the NaN of a division
  // by zero. A vertex with one direction takes 8 floats, so the normals start at floats 4 and 12.
  const MorphRecord r = Record({target.data()}, {0.5f, 0.5f});
  Morphing_PN m(out.data(), base.data(), 2, &r);
  m.Execute();
  const float h = std::sqrt(0.5f);
  ExpectVec(out.floats() + 4, h, h, 0, 0);
  ExpectVec(out.floats() + 12, 0, 0, 0, 0);
}

TEST(MorphingTest, TargetCountZeroAndAboveTheRecordBlendTheBaseOnly) {
  AlignedBytes base = orv_test::SkinSource({At(2, 0, 0)}, 0);
  // 9 is one more than the eight targets a record holds, and both counts run with null target
  // pointers. The base still gets its own weight: x = 0.5 * 2 = 1 and w = 0.5 * 1.
  for (uint32_t n : {0u, 9u}) {
    MorphRecord r{};
    r.nTargetCount = n;
    for (float& w : r.afWeight) w = 0.5f;
    AlignedBytes out(16);
    Morphing_P m(out.data(), base.data(), 1, &r);
    m.Execute();
    ExpectVec(out.floats(), 1, 0, 0, 0.5f);
  }
}

TEST(MorphingTest, SkinnedWithIdentityBonesMatchesTheRigidResult) {
  AlignedBytes pos(128), dir(128);
  orv_test::Identity(pos.floats());
  orv_test::Identity(pos.floats() + 16);
  orv_test::Identity(dir.floats());
  orv_test::Identity(dir.floats() + 16);
  SkinVertex a = At(1, 2, 3), b = At(-1, 4, 0);
  // The palette passed below starts at bone 7 and has two entries, so 7 and 8 are the valid
  // numbers. The zero-weight slots name bone 7 as well, because their default of 0 would lie below
  // the palette.
  a.b[0] = 7, a.b[1] = 8, a.b[2] = 7, a.b[3] = 7;
  a.w[0] = 0.4f, a.w[1] = 0.6f, a.w[2] = 0, a.w[3] = 0;
  a.d[0][2] = 1;
  b.d[0][0] = 1;
  AlignedBytes base = orv_test::SkinSource({a}, 1), target = orv_test::SkinSource({b}, 1);
  const MorphRecord r = Record({target.data()}, {0.3f, 0.7f});
  AlignedBytes rigid(32), skinned(32);
  Morphing_PN(rigid.data(), base.data(), 1, &r).Execute();
  Morphing_PN_4W32(pos.floats(), dir.floats(), 7, 2, skinned.data(), base.data(), 1, &r).Execute();
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(skinned.floats()[i], rigid.floats()[i], 1e-6f) << i;
}

TEST(MorphingTest, SkinnedTranslationIsAppliedOnce) {
  AlignedBytes pos(64), dir(64);
  orv_test::Translation(pos.floats(), 0, 10, 0);
  orv_test::Identity(dir.floats());
  SkinVertex a = At(0, 0, 0), b = At(2, 0, 0);
  b.b[0] = 99;  // a target's bones are never read
  AlignedBytes base = orv_test::SkinSource({a}, 0), target = orv_test::SkinSource({b}, 0);
  // The blend gives x = 0.5 * 0 + 0.5 * 2 = 1, and the base vertex's bone then adds 10 to y.
  const MorphRecord r = Record({target.data()}, {0.5f, 0.5f});
  AlignedBytes out(16);
  Morphing_P_4W32(pos.floats(), dir.floats(), 0, 1, out.data(), base.data(), 1, &r).Execute();
  ExpectVec(out.floats(), 1, 10, 0, 1);
}

TEST(MorphingTest, EightTargetsEachAdvanceOneStrideAVertex) {
  std::vector<AlignedBytes> targets;
  MorphRecord r{};
  r.afWeight[0] = 1;
  for (uint32_t i = 0; i < kMorphTargetMax; ++i) {
    targets.push_back(orv_test::SkinSource({At(0, 0, 0), At(static_cast<float>(i + 1), 0, 0)}, 0));
    // Growing the outer vector moves its AlignedBytes, and a moved std::vector keeps its heap
    // buffer, so the pointers stored in the record stay valid.
    r.apTarget[i] = targets.back().data();
    r.afWeight[i + 1] = 1;
  }
  r.nTargetCount = kMorphTargetMax;
  AlignedBytes base = orv_test::SkinSource({At(0, 0, 0), At(0, 1, 0)}, 0), out(32);
  Morphing_P(out.data(), base.data(), 2, &r).Execute();
  ExpectVec(out.floats(), 0, 0, 0, 9);
  // With nine weights of 1, x is 1 + 2 + ... + 8 = 36, y comes from the base alone and w is 9. A
  // target left at its first vertex would add 0 to x.
  ExpectVec(out.floats() + 4, 36, 1, 0, 9);
}

TEST(MorphingTest, RequestsRunOnTheWorkerAndUnknownCodesTakeNoSlot) {
  ASSERT_EQ(RequestManager::Get().Start(), 1);
  const uint32_t nFree = RequestManager::Get().GetFreeSlotCount();
  AlignedBytes base = orv_test::SkinSource({At(0, 0, 0)}, 0), target = orv_test::SkinSource({At(4, 0, 0)}, 0);
  const MorphRecord r = Record({target.data()}, {0.25f, 0.75f});
  AlignedBytes out(16);
  for (uint32_t code : {0x14u, 0x16u, 0x00u}) {
    CreateMorphingRigidRequest(code, out.data(), base.data(), 1, &r);
    CreateMorphingSkinRequest(code, nullptr, nullptr, 0, 0, out.data(), base.data(), 1, &r);
  }
  EXPECT_EQ(RequestManager::Get().GetFreeSlotCount(), nFree);
  CreateMorphingRigidRequest(0x110, out.data(), base.data(), 1, &r);
  // The worker writes out, so the queue has to be drained before the result is read.
  RequestManager::Get().FrameSync(0, 0);
  ExpectVec(out.floats(), 3, 0, 0, 1);
  RequestManager::Get().Stop();
}

}  // namespace
