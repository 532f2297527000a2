// Model effect attachment blocks: validity, resolving against the effect files, binding to the
// skeletons of model instances, reference counts, the group-64 minimum and the point lists.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effector/EffectEngineFixture.h"
#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"
#include "effector/ModelEffects.h"

namespace {

using Effector::ModelEffects;
using Effector::SModelEffectSkeleton;

struct QmeEntry {
  int32_t group;
  uint32_t keys[7];
  int16_t kind;
  uint32_t effect;
  int32_t pointOffset = 0, pointCount = 0;
};

int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
int16_t I16(const uint8_t* p, size_t at) {
  int16_t v;
  std::memcpy(&v, p + at, 2);
  return v;
}

// Entries grouped in the order given (each group's entries one after another), then the points.
std::vector<uint8_t> BuildQme(const std::vector<QmeEntry>& entries, const std::vector<uint32_t>& points = {},
                              const char* version = "201") {
  std::vector<uint8_t> b(820 + 88 * entries.size() + 4 * points.size(), 0);
  std::memcpy(b.data(), "QME ", 4);
  std::memcpy(b.data() + 4, version, 3);
  size_t at = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const QmeEntry& e = entries[i];
    const size_t g = 8 + 8 * static_cast<size_t>(e.group);
    if (I32(b, g + 4) == 0) effecttest::Put32(&b, g, static_cast<uint32_t>(at));
    effecttest::Put32(&b, g + 4, static_cast<uint32_t>(I32(b, g + 4) + 1));
    const size_t p = 820 + at;
    for (int s = 0; s < 7; ++s) effecttest::Put32(&b, p + 4 * s, e.keys[s]);
    effecttest::Put16(&b, p + 48, static_cast<uint16_t>(e.kind));
    effecttest::Put32(&b, p + 52, e.effect);
    effecttest::Put32(&b, p + 76, static_cast<uint32_t>(e.pointOffset));
    effecttest::Put32(&b, p + 80, static_cast<uint32_t>(e.pointCount));
    at += 88;
  }
  effecttest::Put32(&b, 808, static_cast<uint32_t>(at));
  effecttest::Put32(&b, 812, static_cast<uint32_t>(points.size() / 5));
  for (size_t i = 0; i < points.size(); ++i) effecttest::Put32(&b, 820 + at + 4 * i, points[i]);
  return b;
}

// A skeleton whose bone key j is keys[j] with bone index index[j].
struct Skeleton {
  std::vector<uint32_t> keys;
  std::vector<uint16_t> index;
  std::vector<int16_t> remap;
  SModelEffectSkeleton View() const {
    SModelEffectSkeleton s;
    s.puKeys = keys.data();
    s.puIndex = index.data();
    s.nCount = static_cast<int32_t>(keys.size());
    s.pnRemap = remap.empty() ? nullptr : remap.data();
    s.nRemapCount = static_cast<int32_t>(remap.size());
    return s;
  }
};

class ModelEffectsTest : public effectortest::EngineDeviceTest {
protected:
  void TearDown() override {
    Effector::CBFX::Get().Reset();
    Effector::CBCF::Get().Reset();
    EngineDeviceTest::TearDown();
  }
};

TEST_F(ModelEffectsTest, OnlyVersionTwoHundredOneIsValid) {
  std::vector<uint8_t> b = BuildQme({{3, {0x10}, 0, 0x77}});
  EXPECT_TRUE(ModelEffects::IsValid(b.data()));
  EXPECT_TRUE(ModelEffects::IsValidBlock(b.data(), b.size()));
  std::vector<uint8_t> old = BuildQme({{3, {0x10}, 0, 0x77}}, {}, "200");
  EXPECT_FALSE(ModelEffects::IsValid(old.data()));
  EXPECT_FALSE(ModelEffects::Resolve(old.data(), old.size()));
  EXPECT_EQ(old[7], 0);
  // A group whose entries run past the block, a negative count, point data past the end.
  EXPECT_FALSE(ModelEffects::IsValidBlock(b.data(), b.size() - 1));
  std::vector<uint8_t> c = b;
  effecttest::Put32(&c, 8 + 8 * 3 + 4, static_cast<uint32_t>(-2));
  EXPECT_FALSE(ModelEffects::IsValidBlock(c.data(), c.size()));
  c = b;
  effecttest::Put32(&c, 808, 4000);
  EXPECT_FALSE(ModelEffects::IsValidBlock(c.data(), c.size()));
  EXPECT_FALSE(ModelEffects::Resolve(c.data(), c.size()));
  EXPECT_FALSE(ModelEffects::IsResolved(c.data()));
}

// GetEntry answers only inside the group and the block.
TEST_F(ModelEffectsTest, EntriesOutsideTheBlockAreAbsent) {
  std::vector<uint8_t> b = BuildQme({{3, {0x10}, 0, 0x77}, {3, {0x11}, 0, 0x78}, {9, {0x12}, 1, 0x79}});
  EXPECT_EQ(ModelEffects::GetCount(b.data(), 3), 2);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), 3, 1), b.data() + 820 + 88);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), 9, 0), b.data() + 820 + 176);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), 3, 2), nullptr);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), 3, -1), nullptr);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), 99, 0), nullptr);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), -1, 0), nullptr);
  EXPECT_EQ(ModelEffects::GetCount(b.data(), 99), 0);
  effecttest::ScopedEffectLibrary library;
  ASSERT_TRUE(ModelEffects::Resolve(b.data(), b.size()));
  // Once resolved the block's size is known: a count grown past it answers null.
  effecttest::Put32(&b, 8 + 8 * 9 + 4, 5);
  EXPECT_NE(ModelEffects::GetEntry(b.data(), 9, 0), nullptr);
  EXPECT_EQ(ModelEffects::GetEntry(b.data(), 9, 1), nullptr);
  EXPECT_EQ(ModelEffects::Unresolve(b.data()), 1);
  EXPECT_EQ(ModelEffects::Unresolve(b.data()), 0);
}

// Kind 0 and 2 look the key up in the definitions, kind 1 in the composites; a missing key is
// -1; kind 2 builds its point list's vertex buffer from the point data.
TEST_F(ModelEffectsTest, ResolveLooksTheEffectsUpAndBuildsPointLists) {
  effecttest::ScopedEffectLibrary library;
  std::vector<uint8_t> bfx = effecttest::BuildBfx({{0x51, 0, 1, 1, 0, 0}, {0x52, 0, 1, 1, 0, 0}}, {3}, {{0, 0, 0, 0}});
  ASSERT_TRUE(Effector::CBFX::Get().Load(bfx.data(), bfx.size(), 0));
  std::vector<uint32_t> points;
  for (uint32_t i = 0; i < 10; ++i) points.push_back(100 + i);  // two points of five words
  std::vector<uint8_t> b =
      BuildQme({{0, {0}, 0, 0x52}, {1, {0}, 1, 0x99}, {2, {0}, 2, 0x51, 0, 2}, {4, {0}, 0, 0x12345}}, points);
  ASSERT_TRUE(ModelEffects::Resolve(b.data(), b.size()));
  EXPECT_TRUE(ModelEffects::IsResolved(b.data()));
  EXPECT_EQ(b[7], 1);
  EXPECT_EQ(I16(ModelEffects::GetEntry(b.data(), 0, 0), 50), 1);
  EXPECT_EQ(I16(ModelEffects::GetEntry(b.data(), 1, 0), 50), -1);
  const uint8_t* e2 = ModelEffects::GetEntry(b.data(), 2, 0);
  EXPECT_EQ(I16(e2, 50), 0);
  EXPECT_EQ(I16(ModelEffects::GetEntry(b.data(), 4, 0), 50), -1);
  EXPECT_EQ(ModelEffects::EntryEffectKind(e2), 0);
  EXPECT_EQ(ModelEffects::EntryEffectKind(ModelEffects::GetEntry(b.data(), 1, 0)), 1);
  EXPECT_EQ(ModelEffects::GetPointData(b.data()), b.data() + 820 + 4 * 88);
  int32_t nSlot;
  std::memcpy(&nSlot, e2 + 84, 4);
  ASSERT_GE(nSlot, 0);
  VirtualGPU::CVertexBuffer* pBuffer = Effector::CLibrary::GetVertexList()->GetSlot(nSlot);
  ASSERT_NE(pBuffer, nullptr);
  auto* w = static_cast<const uint32_t*>(pBuffer->Lock(0, 0, 64));
  const uint32_t expected[16] = {100, 101, 102, 103, 0, 0, 0, 104, 105, 106, 107, 108, 0, 0, 0, 109};
  EXPECT_EQ(std::memcmp(w, expected, sizeof expected), 0);
  pBuffer->Unlock();
  // The last instance gone: unresolved and the point list let go.
  ModelEffects::AddRef(b.data());
  ModelEffects::ReleaseInstance(b.data());
  EXPECT_FALSE(ModelEffects::IsResolved(b.data()));
  EXPECT_EQ(Effector::CLibrary::GetVertexList()->GetSlot(nSlot), nullptr);
  std::memcpy(&nSlot, e2 + 84, 4);
  EXPECT_EQ(nSlot, -1);
  EXPECT_EQ(ModelEffects::GetPointData(b.data()), nullptr);
}

// A second model instance binds the bones anew without resolving again and makes the count 2;
// a key found in slots 0 and 4 ends bound to slot 4; group 56 draws with the remapped bone.
TEST_F(ModelEffectsTest, InstancesBindBonesAndCountReferences) {
  effecttest::ScopedEffectLibrary library;
  std::vector<uint8_t> b = BuildQme({{10, {0xA, 0, 0, 0, 0xA, 0, 0}, 0, 0x1},
                                     {10, {0, 0xB, 0, 0, 0, 0, 0}, 0, 0x1},
                                     {56, {0xC, 0, 0, 0, 0, 0, 0}, 0, 0x1},
                                     {11, {0xD, 0, 0, 0, 0, 0, 0}, 0, 0x1}});
  const Skeleton body{{0xA, 0xC, 0xD}, {5, 9, 0}, {-1, -1, -1, -1, -1, -1, -1, -1, 42}};
  const Skeleton wing{{0xB}, {3}, {}};
  const Skeleton tail{{0x1, 0xA}, {7, 12}, {}};
  const SModelEffectSkeleton vBody = body.View(), vWing = wing.View(), vTail = tail.View();
  const SModelEffectSkeleton* slots[7] = {&vBody, &vWing, nullptr, nullptr, &vTail, nullptr, nullptr};
  ASSERT_TRUE(ModelEffects::BindInstance(b.data(), b.size(), slots));
  EXPECT_EQ(ModelEffects::GetRefCount(b.data()), 1);
  const uint8_t* a = ModelEffects::GetEntry(b.data(), 10, 0);
  EXPECT_EQ(I16(a, 32), 11);  // slot 4's match: bone index 12
  EXPECT_EQ(I16(a, 34), 11);
  int32_t nPart;
  std::memcpy(&nPart, a + 40, 4);
  EXPECT_EQ(nPart, 4);
  const uint8_t* w = ModelEffects::GetEntry(b.data(), 10, 1);
  EXPECT_EQ(I16(w, 32), 2);
  std::memcpy(&nPart, w + 40, 4);
  EXPECT_EQ(nPart, 1);
  const uint8_t* r = ModelEffects::GetEntry(b.data(), 56, 0);
  EXPECT_EQ(I16(r, 32), 8);
  EXPECT_EQ(I16(r, 34), 42);
  const uint8_t* z = ModelEffects::GetEntry(b.data(), 11, 0);
  EXPECT_EQ(I16(z, 32), -1);  // bone index 0: no bone

  // Mark the resolved index: a second bind must not resolve (and overwrite) it.
  uint8_t* m = ModelEffects::GetEntry(b.data(), 10, 1);
  effecttest::Put16(&b, static_cast<size_t>(m - b.data()) + 50, 77);
  effecttest::Put16(&b, static_cast<size_t>(m - b.data()) + 32, 99);
  const SModelEffectSkeleton* bare[7] = {&vBody, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  ASSERT_TRUE(ModelEffects::BindInstance(b.data(), b.size(), bare));
  EXPECT_EQ(ModelEffects::GetRefCount(b.data()), 2);
  EXPECT_EQ(I16(m, 50), 77);
  EXPECT_EQ(I16(m, 32), -1);  // bound anew: the wing is gone
  EXPECT_EQ(I16(a, 32), 4);   // now only slot 0 matches
  ModelEffects::ReleaseInstance(b.data());
  EXPECT_TRUE(ModelEffects::IsResolved(b.data()));
  ModelEffects::ReleaseInstance(b.data());
  EXPECT_FALSE(ModelEffects::IsResolved(b.data()));
  EXPECT_EQ(ModelEffects::GetRefCount(b.data()), 0);
}

// Group 64 with bones 0, 7 and 3 for drawing writes 3 at offset 804; none gives 0.
TEST_F(ModelEffectsTest, GroupSixtyFourKeepsItsSmallestNonzeroBone) {
  effecttest::ScopedEffectLibrary library;
  std::vector<uint8_t> b = BuildQme({{64, {0x1}, 0, 0x1}, {64, {0x2}, 0, 0x1}, {64, {0x3}, 0, 0x1}});
  const Skeleton body{{0x1, 0x2, 0x3}, {1, 8, 4}, {}};
  const SModelEffectSkeleton v = body.View();
  const SModelEffectSkeleton* slots[7] = {&v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  ASSERT_TRUE(ModelEffects::BindInstance(b.data(), b.size(), slots));
  EXPECT_EQ(I16(ModelEffects::GetEntry(b.data(), 64, 0), 34), 0);
  EXPECT_EQ(I16(ModelEffects::GetEntry(b.data(), 64, 1), 34), 7);
  EXPECT_EQ(I32(b, 804), 3);
  EXPECT_EQ(ModelEffects::GetGroup64Min(b.data()), 3);
  ModelEffects::ReleaseInstance(b.data());
  std::vector<uint8_t> none = BuildQme({{3, {0x1}, 0, 0x1}});
  effecttest::Put32(&none, 804, 9);
  ModelEffects::ComputeGroup64Min(none.data());
  EXPECT_EQ(I32(none, 804), 0);
}

}  // namespace

namespace {

// Two groups of a bad block naming the same point-list entry: both vertex buffers built for it
// are returned when the block is unresolved.
TEST_F(ModelEffectsTest, OverlappingGroupsReturnEveryPointList) {
  effecttest::ScopedEffectLibrary library;
  std::vector<uint8_t> b = BuildQme({{2, {0}, 2, 0x51, 0, 1}}, {1, 2, 3, 4, 5});
  effecttest::Put32(&b, 8 + 8 * 7, 0);
  effecttest::Put32(&b, 8 + 8 * 7 + 4, 1);  // group 7 is group 2's entry again
  Effector::CVertexList& list = *Effector::CLibrary::GetVertexList();
  auto used = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < Effector::CVertexList::kSlots; ++i) n += list.GetSlot(i) != nullptr;
    return n;
  };
  const int32_t nBefore = used();
  ASSERT_TRUE(ModelEffects::Resolve(b.data(), b.size()));
  EXPECT_EQ(used(), nBefore + 2);
  EXPECT_EQ(ModelEffects::Unresolve(b.data()), 1);
  EXPECT_EQ(used(), nBefore);
}

}  // namespace
