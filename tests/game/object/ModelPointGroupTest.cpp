// A game object's model point groups come from its actor's effect attachment block: the bridge
// requests each point's effect with the entry as the model point, and the node reads the entry's
// fields back through the game's attachment hook.
#include <cstring>
#include <vector>

#include "effector/EffectNode.h"
#include "effector/ModelEffects.h"
#include "engine/model/Actor.h"
#include "game/effect/EffectBridgeFixture.h"
#include "game/effect/EffectHooks.h"
#include "game/object/ObjAircraft.h"
#include "game/object/core/ObjEffectBridge.h"

using namespace effecttest;
using Effector::ModelEffects;

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, int16_t v) { std::memcpy(&b[at], &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, int32_t v) { std::memcpy(&b[at], &v, 4); }

// Group 58: two points (an effect definition with an offset, and a composite); group 3 one point
// of an unknown key.
std::vector<uint8_t> Block() {
  std::vector<uint8_t> b(820 + 3 * 88, 0);
  std::memcpy(b.data(), "QME 201", 7);
  Put32(b, 8 + 8 * 3, 0);
  Put32(b, 12 + 8 * 3, 1);
  Put32(b, 8 + 8 * 58, 88);
  Put32(b, 12 + 8 * 58, 2);
  Put32(b, 808, 3 * 88);
  const uint32_t keys[3] = {0xBEEF, kKeyPlain, kKeyPair};
  for (int i = 0; i < 3; ++i) {
    const size_t e = 820 + 88 * static_cast<size_t>(i);
    Put32(b, e, 1);
    Put16(b, e + 48, static_cast<int16_t>(i == 2 ? 1 : 0));
    Put32(b, e + 52, static_cast<int32_t>(keys[i]));
    Put16(b, e + 56, static_cast<int16_t>(i + 4));
    const float off[3] = {1.0f, 2.0f, -7.5f};
    std::memcpy(&b[e + 60], off, 12);
    Put32(b, e + 72, 0x7FDFF7FF);
    Put32(b, e + 84, -1);
  }
  return b;
}

class ModelPointGroupTest : public EffectBridgeTest {
protected:
  void SetUp() override {
    EffectBridgeTest::SetUp();
    CEffect::SetWorld(nullptr);  // the game's own answers
    InstallEffectHooks();
    // One skeleton in slot 0 whose key 1 is node 0.
    static const uint32_t keys[1] = {1};
    static const uint16_t index[1] = {1};
    skeleton = {keys, index, 1, nullptr, 0};
    const Effector::SModelEffectSkeleton* slots[ModelEffects::kSlots] = {&skeleton};
    ASSERT_TRUE(ModelEffects::BindInstance(block.data(), block.size(), slots));
    actor.m_pLinkTable = block.data();
    aircraft.m_model.m_pActor = &actor;
  }
  void TearDown() override {
    aircraft.m_model.m_pActor = nullptr;
    actor.m_pLinkTable = nullptr;
    ModelEffects::ReleaseInstance(block.data());
    RemoveEffectHooks();
    EffectBridgeTest::TearDown();
  }
  std::vector<uint8_t> block = Block();
  Effector::SModelEffectSkeleton skeleton;
  ORV::COrv7Actor actor;
  ORV::COrv7ObjAircraft aircraft{kAircraftType};
};

TEST_F(ModelPointGroupTest, TheObjectsPointsAreTheEntriesOfItsActorsBlock) {
  const int32_t h = CEffect::StartPointEffect(58, &aircraft, true, 0.0f);
  EXPECT_NE(h, -1);
  // The definition point and the composite's elements, each with its entry as the model point
  // and the actor as the owner model.
  ASSERT_GE(worker.requests.size(), 2u);
  const uint8_t* pFirst = ModelEffects::GetEntry(block.data(), 58, 0);
  EXPECT_EQ(worker.requests[0].pModelPoint, pFirst);
  EXPECT_EQ(worker.requests[0].pOwnerModel, &actor);
  EXPECT_EQ(worker.requests[0].nPointGroup, 58);
  EXPECT_EQ(worker.requests[0].nHandle, h);
  for (size_t i = 1; i < worker.requests.size(); ++i)
    EXPECT_EQ(worker.requests[i].pModelPoint, ModelEffects::GetEntry(block.data(), 58, 1));
  // Group 3's key is in no effect file: nothing is requested (all points: still a handle); an
  // empty group and a group past the block give none.
  worker.requests.clear();
  EXPECT_NE(CEffect::StartPointEffect(3, &aircraft, true, 0.0f), -1);
  EXPECT_EQ(CEffect::StartPointEffect(4, &aircraft, true, 0.0f), -1);
  EXPECT_EQ(CEffect::StartPointEffect(99, &aircraft, true, 0.0f), -1);
  EXPECT_TRUE(worker.requests.empty());
  // The object component's bridge starts the same points.
  EXPECT_NE(ORV::GetObjEffectBridge().StartPointEffect(58, &aircraft, false), -1);
  ASSERT_GE(worker.requests.size(), 2u);
  EXPECT_EQ(worker.requests[0].pModelPoint, pFirst);
}

TEST_F(ModelPointGroupTest, TheNodeReadsTheEntryThroughTheGamesHook) {
  const auto pfn = Effector::GetNodeHooks().pfnReadAttachment;
  ASSERT_NE(pfn, nullptr);
  Effector::SNodeAttachment a;
  ASSERT_TRUE(pfn(ModelEffects::GetEntry(block.data(), 58, 0), &a));
  EXPECT_EQ(a.nBone, 0);
  EXPECT_EQ(a.nDrawBone, 0);
  EXPECT_EQ(a.nPartSlot, 0);
  EXPECT_EQ(a.nKind, 0);
  EXPECT_EQ(a.nPriority, 5);
  EXPECT_FLOAT_EQ(a.afOffset[0], 1.0f);
  EXPECT_FLOAT_EQ(a.afOffset[2], -7.5f);
  EXPECT_EQ(a.uPackedRotation, 0x7FDFF7FFu);
  EXPECT_EQ(a.nVertexSlot, -1);
  EXPECT_EQ(a.nNumber, 0);
}

TEST_F(ModelPointGroupTest, AnObjectWithoutABlockOrWithAnUnresolvedOneHasNoPoints) {
  actor.m_pLinkTable = nullptr;
  EXPECT_EQ(CEffect::StartPointEffect(58, &aircraft, true, 0.0f), -1);
  actor.m_pLinkTable = block.data();
  aircraft.m_model.m_pActor = nullptr;
  EXPECT_EQ(CEffect::StartPointEffect(58, &aircraft, true, 0.0f), -1);
  EXPECT_TRUE(worker.requests.empty());
}

}  // namespace
