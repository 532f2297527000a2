/*
 * Builds small skeletons from hand-laid node data and checks what the passes make of them.
 * NodeData writes a header and four tables into an aligned buffer, and Create turns those bytes
 * into a skeleton held by SkeletonPtr. The tests then set local transforms and run LocalPass
 * before WorldPass, ModelSpacePass, BindPose or SkinningPass, because the later passes work from
 * the matrices it fills. Damaged data must be refused, and lookups outside the tables must give
 * null or -1.
 */
#include "engine/model/ActorSkeleton.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/ProgramHeap.h"
#include "core/math/Matrix.h"

using ORV::COrv7ActorSkeleton;
using zylib::Matrix44;

namespace {

// Node data of n nodes: keys 100 + i, index table i + 1, the given parents, entry keys 10 + i.
struct NodeData {
  // A block takes 48 + 28 * n bytes, so 16 nodes (496 bytes) are the most that fit. Put doesn't
  // check the range.
  alignas(16) uint8_t bytes[512] = {};
  size_t size = 0;

  // The type of v sets how many bytes are written, so literals need an explicit type: a bare 0
  // would be written as an int.
  template <typename T>
  void Put(size_t at, T v) {
    std::memcpy(bytes + at, &v, sizeof v);
  }

  NodeData(const std::vector<uint16_t>& parents, bool bBindPose) {
    const uint16_t n = static_cast<uint16_t>(parents.size());
    Put<uint32_t>(0, 0x00544E4D);
    Put<uint32_t>(8, 0x55);
    Put<uint16_t>(12, n);
    Put<uint32_t>(16, bBindPose ? 1u : 0u);
    // For three nodes this gives keys 48, index 60, parents 66, entries 72 and a size of 132.
    const uint32_t keys = 48, index = keys + 4 * n, parent = index + 2 * n, entries = parent + 2 * n;
    Put(24, keys);
    Put(28, index);
    Put(32, parent);
    Put(36, entries);
    for (uint16_t i = 0; i < n; ++i) {
      Put<uint32_t>(keys + 4 * i, 100u + i);
      Put<uint16_t>(index + 2 * i, static_cast<uint16_t>(i + 1));
      Put<uint16_t>(parent + 2 * i, parents[i]);
      Put<uint16_t>(entries + 20 * i, i);
      // The keys alternate between 10 and 11, so with four nodes entries 1 and 3 share key 11,
      // which the lookup test searches for twice.
      Put<uint16_t>(entries + 20 * i + 14, static_cast<uint16_t>(10 + i % 2));
    }
    if (n > 1) {  // entry 0 has every other entry as a child
      Put<uint16_t>(entries + 2, static_cast<uint16_t>(n - 1));
      Put<uint16_t>(entries + 4, 1);
    }
    size = entries + 20u * n;
  }
};

Matrix44 Translation(float x, float y, float z) {
  Matrix44 m;
  m.SetIdentity();
  m.row[3] = {x, y, z, 1.0f};
  return m;
}

void ExpectMatrix(const Matrix44& a, const Matrix44& b) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.At(r, c), b.At(r, c), 1e-5f) << r << "," << c;
}

struct SkeletonDeleter {
  void operator()(COrv7ActorSkeleton* s) const { COrv7ActorSkeleton::Destroy(s); }
};
using SkeletonPtr = std::unique_ptr<COrv7ActorSkeleton, SkeletonDeleter>;

}  // namespace

TEST(ActorSkeletonTest, RefusesWrongMagicAndTablesOutsideTheBlock) {
  NodeData d({0xFFFF, 0, 1}, false);
  EXPECT_NE(COrv7ActorSkeleton::NodeDataSize(d.bytes, d.size), 0u);
  EXPECT_EQ(COrv7ActorSkeleton::NodeDataSize(d.bytes, d.size - 1), 0u);  // entry table cut
  NodeData bad = d;
  bad.bytes[0] = 'X';
  EXPECT_EQ(COrv7ActorSkeleton::NodeDataSize(bad.bytes, bad.size), 0u);
  EXPECT_EQ(COrv7ActorSkeleton::ValidateNodeData(bad.bytes, bad.size), nullptr);
  EXPECT_EQ(COrv7ActorSkeleton::Create(bad.bytes, bad.size, nullptr), nullptr);

  // A parent must have a lower number than its child. Node 1 naming node 2, or itself as in the
  // next block, gets the data refused.
  NodeData late({0xFFFF, 2, 0xFFFF}, false);  // node 1's parent comes after it
  EXPECT_EQ(COrv7ActorSkeleton::ValidateNodeData(late.bytes, late.size), nullptr);
  NodeData self({0xFFFF, 1}, false);
  EXPECT_EQ(COrv7ActorSkeleton::ValidateNodeData(self.bytes, self.size), nullptr);
  NodeData children({0xFFFF, 0xFFFE, 0}, false);
  // The offset is entry 0's child count: the entries start at 72 for three nodes. Children 1 to 3
  // would need a fourth entry.
  children.Put<uint16_t>(48 + 12 + 6 + 6 + 2, 3);  // entry 0: three children from 1
  EXPECT_EQ(COrv7ActorSkeleton::ValidateNodeData(children.bytes, children.size), nullptr);
}

TEST(ActorSkeletonTest, SizesAreMultiplesOf16AndBindPoseAdds128BytesANode) {
  for (size_t n = 1; n <= 5; ++n) {
    NodeData a(std::vector<uint16_t>(n, 0xFFFF), false), b(std::vector<uint16_t>(n, 0xFFFF), true);
    const uint32_t sa = COrv7ActorSkeleton::NodeDataSize(a.bytes, a.size);
    const uint32_t sb = COrv7ActorSkeleton::NodeDataSize(b.bytes, b.size);
    EXPECT_EQ(sa % 16, 0u);
    // 128 bytes hold two 4x4 float matrices.
    EXPECT_EQ(sb - sa, 128u * n);
    uint32_t out = 0;
    SkeletonPtr s(COrv7ActorSkeleton::Create(b.bytes, b.size, &out));
    ASSERT_TRUE(s);
    EXPECT_EQ(out, sb);
    EXPECT_TRUE(s->IsBindPose());
    // The 0x55 (85) stored at offset 8 comes back raised to the next multiple of 16, which is 96.
    EXPECT_EQ(s->GetSizeWord(), 0x60u);
  }
}

TEST(ActorSkeletonTest, WorldPassMultipliesRootsAndKeepsSkippedNodes) {
  // Node 0 is a root, node 1 hangs from it, 0xFFFE makes the world pass skip node 2, and node 3
  // hangs from that skipped node.
  NodeData d({0xFFFF, 0, 0xFFFE, 2}, false);
  SkeletonPtr s(COrv7ActorSkeleton::Create(d.bytes, d.size, nullptr));
  ASSERT_TRUE(s);
  // Reset leaves an all-zero rotation, which the local pass turns into the identity.
  for (int i = 0; i < 4; ++i) s->GetLocalTransform(i)->vTranslation = {float(i), 0.0f, 0.0f, 1.0f};
  s->GetLocalTransform(0)->qRotation = {0.0f, 0.0f, 0.70710678f, 0.70710678f};  // 90 degrees about Z
  s->LocalPass();
  const Matrix44 kept = Translation(7, 8, 9);
  *s->GetNodeWorldMatrix(2) = kept;
  Matrix44 root = Translation(0, 0, 5);
  root.row[0] = {2, 0, 0, 0};
  s->WorldPass(root);
  // Vectors are rows, so the local matrix comes first and the root second: the turn sends Y to -X,
  // which the root's X scale doubles to -2.
  Matrix44 expect0;
  expect0.row[0] = {0, 1, 0, 0};
  expect0.row[1] = {-2, 0, 0, 0};
  expect0.row[2] = {0, 0, 1, 0};
  expect0.row[3] = {0, 0, 5, 1};
  ExpectMatrix(*s->GetNodeWorldMatrix(0), expect0);
  Matrix44 expect1 = expect0;
  expect1.row[3] = {0, 1, 5, 1};  // (1, 0, 0) through node 0
  ExpectMatrix(*s->GetNodeWorldMatrix(1), expect1);
  ExpectMatrix(*s->GetNodeWorldMatrix(2), kept);
  ExpectMatrix(*s->GetNodeWorldMatrix(3), Translation(10, 8, 9));  // hangs from the kept matrix

  // Without its parent, node 1 is multiplied by the root directly: (1, 0, 0) moved by (1, 1, 1) is
  // (2, 1, 1).
  s->DetachNode(1, false);
  s->WorldPass(Matrix44(Translation(1, 1, 1)));
  ExpectMatrix(*s->GetNodeWorldMatrix(1), Translation(2, 1, 1));
  s->RestoreParents();
  EXPECT_EQ(s->GetParentTable()[1], 0);

  // Model space leaves the root matrix out, so the doubled X and the offset of 5 in Z are gone.
  s->ModelSpacePass();
  Matrix44 ms1 = expect1;
  ms1.row[0] = {0, 1, 0, 0};
  ms1.row[1] = {-1, 0, 0, 0};
  ms1.row[3] = {0, 1, 0, 1};
  ExpectMatrix(*s->GetModelSpaceMatrix(1), ms1);
}

TEST(ActorSkeletonTest, BindPoseInvertsAndSkinningCancelsIt) {
  NodeData d({0xFFFF, 0}, true);
  SkeletonPtr s(COrv7ActorSkeleton::Create(d.bytes, d.size, nullptr));
  ASSERT_TRUE(s);
  s->GetLocalTransform(0)->vTranslation = {1, 2, 3, 1};
  s->GetLocalTransform(1)->vTranslation = {0, 1, 0, 1};
  s->LocalPass();
  s->BindPose();
  // Node 1 sits at (1, 2, 3) + (0, 1, 0) = (1, 3, 3), and the inverse bind matrix negates that.
  ExpectMatrix(*s->GetInverseBindMatrix(1), Translation(-1, -3, -3));
  s->WorldPass(Translation(0, 0, 0));
  s->SkinningPass();
  Matrix44 identity;
  identity.SetIdentity();
  ExpectMatrix(*s->GetSkinningMatrix(1), identity);

  NodeData n({0xFFFF}, false);
  SkeletonPtr ns(COrv7ActorSkeleton::Create(n.bytes, n.size, nullptr));
  ASSERT_TRUE(ns);
  EXPECT_EQ(ns->GetInverseBindMatrix(0), nullptr);
  // Without a bind pose there is no separate skinning matrix: the getter returns the world matrix
  // itself.
  EXPECT_EQ(ns->GetSkinningMatrix(0), ns->GetNodeWorldMatrix(0));
  ns->GetLocalTransform(0)->vTranslation = {4, 0, 0, 1};
  ns->LocalPass();
  ns->BindPose();  // node-space: nothing
  ExpectMatrix(*ns->GetNodeWorldMatrix(0), identity);
}

TEST(ActorSkeletonTest, LookupsAndRanges) {
  NodeData d({0xFFFF, 0, 0, 1}, false);
  SkeletonPtr s(COrv7ActorSkeleton::Create(d.bytes, d.size, nullptr));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->FindAttachPoint(11, 0), 1);
  // The second argument is the entry where the search starts, so starting at 2 skips the match at
  // entry 1.
  EXPECT_EQ(s->FindAttachPoint(11, 2), 3);
  EXPECT_EQ(s->FindAttachPoint(10, 4), -1);
  EXPECT_EQ(s->FindAttachPoint(10, 400), -1);
  EXPECT_EQ(s->FindAttachPoint(99, 0), -1);
  EXPECT_EQ(s->FindNodeByKey(102), 2);
  EXPECT_EQ(s->FindNodeByKey(99), -1);
  EXPECT_EQ(s->GetAttachPoint(-1), nullptr);
  EXPECT_EQ(s->GetAttachPoint(4), nullptr);
  EXPECT_EQ(s->GetNodeWorldMatrix(4), nullptr);
  EXPECT_EQ(s->GetLocalMatrix(4), nullptr);
  const ORV::MntNodeEntry* root = s->GetAttachPoint(0);
  ASSERT_EQ(root->GetChildCount(), 3);
  EXPECT_EQ(COrv7ActorSkeleton::NodeEntryAt(d.bytes, root, 2)->GetNodeIndex(), 3);

  *s->GetNodeWorldMatrix(2) = Translation(1, 2, 3);
  const zylib::Vector4 off = s->GetNodeOffset(2);
  EXPECT_FLOAT_EQ(off.x, 1.0f);
  EXPECT_FLOAT_EQ(off.z, 3.0f);
  EXPECT_FLOAT_EQ(off.w, 0.0f);
  const zylib::Vector4 q = s->GetNodeRotationDelta(2);
  EXPECT_NEAR(q.w, 1.0f, 1e-6f);

  // The pose buffer isn't owned by the skeleton, so it must go back to ActorDataHeap by hand.
  ORV::ActorLocalTransform* pose = COrv7ActorSkeleton::AllocatePoseBuffer(s.get());
  ASSERT_NE(pose, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pose) % 16, 0u);
  EXPECT_EQ(pose[3].vTranslation.w, 0.0f);
  ORV::ActorDataHeap().Free(pose);
}
