// An actor's collision entries in the real collision world: registered, owned, hit and released.
#include <gtest/gtest.h>

#include <cstring>

#include "ModelPackages.h"
#include "demodata/ModelSet.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorBuilder.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "physics/collision/CollisionModel.h"
#include "physics/collision/CollisionTypes.h"
#include "physics/collision/CollisionWorld.h"

using ORV::COrv7Actor;
using zylib::Vector4;

namespace {

// Stands for an actor's owner, which the actor holds as an untyped pointer and reads only through
// KeyOf and IdOf.
struct Owner {
  uint32_t uKey;
  uint32_t uId;
};
uint32_t KeyOf(const void* p) { return static_cast<const Owner*>(p)->uKey; }
uint32_t IdOf(const void* p) { return static_cast<const Owner*>(p)->uId; }

class ActorCollisionTest : public ::testing::Test {
protected:
  void SetUp() override {
    w = COrv7CollisionWorld::GetInstance();
    // The world is a singleton shared by all tests, so it is emptied and started again to keep
    // bodies of an earlier test out of the hit counts.
    w->Destroy();
    w->Init();
    w->SetRunInPlace(true);
    // The owner functions are static and serve every actor, which is why TearDown puts the empty
    // set back.
    COrv7Actor::SetCollisionOwnerOps({KeyOf, IdOf, nullptr});
    actor.m_nCollisionMode = 0;
    // The fourth component is the radius and the centre is relative to the actor's position, so
    // the sphere spans z 46 to 54 around x 10.
    actor.m_vSphereA = {0.0f, 0.0f, 0.0f, 4.0f};
    actor.m_vPosition = {10.0f, 0.0f, 50.0f, 1.0f};
  }
  void TearDown() override {
    // The entries are released first, while the world holding their bodies and the owner functions
    // still exist.
    actor.ReleaseCollisionShapes();
    COrv7Actor::SetCollisionOwnerOps({});
    w->SetRunInPlace(false);
    w->Destroy();
  }
  // A segment body through the actor's position along z, of category 1 hitting mask 2.
  COrv7CollisionBody* Segment(COrv7CollisionSegment* pSeg, float x) {
    *pSeg = COrv7CollisionSegment{};
    // Runs from z 0 to 100. At x 10 it passes through the sphere's centre; at x 30 it stays 16
    // units clear of the surface.
    pSeg->start = {x, 0.0f, 0.0f, 1.0f};
    pSeg->end = {x, 0.0f, 100.0f, 1.0f};
    pSeg->flags = COrv7CollisionSegment::kCapsule;
    return w->CreateSegmentBody(pSeg, 77, 1, 2, true);
  }

  COrv7CollisionWorld* w = nullptr;
  COrv7Actor actor;
};

TEST_F(ActorCollisionTest, ModeZeroRegistersAProbeOfTheSphereAtThePositionUnderItsOwner) {
  Owner owner{0x01020005u, 5};
  actor.m_pOwner = &owner;
  actor.RegisterCollisionShapes(-1);
  ASSERT_EQ(actor.GetCollisionEntryCount(), 1);
  COrv7CollisionBody* b = actor.GetCollisionEntry(0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetKind(), COrv7CollisionBody::kSphere);
  // Category and mask mirror those of the segment body (1 hitting 2), so the two accept each
  // other.
  EXPECT_EQ(b->uCategory, 2);
  EXPECT_EQ(b->uMask, 1);
  EXPECT_EQ(b->uOwnerKey, owner.uKey);
  EXPECT_EQ(b->uOwnerId, owner.uId);

  COrv7CollisionSegment hit, miss;
  COrv7CollisionBody* s = Segment(&hit, 10.0f);
  COrv7CollisionBody* m = Segment(&miss, 30.0f);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(m, nullptr);
  w->Update();
  ASSERT_EQ(s->uHitCount, 1);
  // The nearest hit is where the segment enters the sphere: 50 - 4 = 46.
  EXPECT_NEAR(s->GetNearestHit()->point.z, 46.0f, 0.01f);
  EXPECT_EQ(m->uHitCount, 0);
  // A hit names its pair by index and not the body it met. The order within the pair is left open,
  // so both sides are compared.
  const COrv7CollisionPair* pair = w->GetPair(s->GetNearestHit()->uPairIndex);
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->pA == b || pair->pB == b);

  // Released with its owner key: nothing is hit afterwards.
  actor.ReleaseCollisionShapes();
  EXPECT_EQ(actor.GetCollisionEntryCount(), 0);
  w->BeginFrame();
  COrv7CollisionBody* again = Segment(&hit, 10.0f);
  w->Update();
  EXPECT_EQ(again->uHitCount, 0);
}

// Each category keeps the base bit 2, which is the bit Segment's mask looks for. Kind 1 adds 0x40,
// while kind 4 and flag 0x2000 both add 8, giving 0x0A.
TEST_F(ActorCollisionTest, CategoriesFollowTheKindAndFlags) {
  struct Case {
    int32_t nKind;
    uint32_t uFlags;
    uint8_t uCategory;
  } const kCases[] = {{0, 0, 2}, {1, 0, 0x42}, {4, 0, 0x0A}, {0, 0x2000u, 0x0A}};
  for (const Case& c : kCases) {
    actor.m_nKind = c.nKind;
    actor.m_uFlags = c.uFlags;
    actor.RegisterCollisionShapes(-1);
    ASSERT_EQ(actor.GetCollisionEntryCount(), 1);
    EXPECT_EQ(actor.GetCollisionEntry(0)->uCategory, c.uCategory) << c.nKind << " " << c.uFlags;
    actor.ReleaseCollisionShapes();
  }
}

TEST_F(ActorCollisionTest, ParameterFlagBitNineRegistersNothing) {
  uint8_t params[48] = {};
  const uint32_t uFlags = 1u << 9;
  // The parameter block is raw bytes with its flag word at offset 16.
  std::memcpy(params + 16, &uFlags, 4);
  actor.m_pParams = params;
  actor.RegisterCollisionShapes(-1);
  EXPECT_EQ(actor.GetCollisionEntryCount(), 0);
  // The block is a local array and the actor outlives it, so the pointer is cleared before
  // TearDown uses the actor again.
  actor.m_pParams = nullptr;
}

// An actor destroyed while registered leaves no body that reads its sphere.
TEST_F(ActorCollisionTest, ADestroyedActorLeavesNoBody) {
  COrv7CollisionBody* b = nullptr;
  {
    COrv7Actor a;
    a.m_nCollisionMode = 0;
    a.m_vSphereA = {0.0f, 0.0f, 0.0f, 4.0f};
    a.m_vPosition = {10.0f, 0.0f, 50.0f, 1.0f};
    a.RegisterCollisionShapes(-1);
    ASSERT_EQ(a.GetCollisionEntryCount(), 1);
    b = a.GetCollisionEntry(0);
  }
  // The body belongs to the world and not to the actor, so it can still be asked for its state
  // after the actor is gone.
  EXPECT_FALSE(b->IsActive());
  COrv7CollisionSegment seg;
  COrv7CollisionBody* s = Segment(&seg, 10.0f);
  w->Update();
  EXPECT_EQ(s->uHitCount, 0);
}

// The demo data's model set as the tool writes it: the actor builder makes the ground target's
// actor (mesh, skeleton, collision model); placed at 12 km, its box is a model body of the
// collision world that a segment through the box hits and one beside it does not.
TEST_F(ActorCollisionTest, TheDemoModelSetsGroundTargetIsAModelBodyOfItsBox) {
  std::vector<demomodels::Model> models(2);
  models[0] = {"fighter", 0x10000u, {{0, 0, 0}, {6, 1.5f, 7.5f}}};
  models[1] = {"ground_target", 0x40000u, {{0, 2, 0}, {5, 2, 5}}};
  // Item 0 of the set is the index and the models follow it. Model 1, the ground target, is
  // therefore sub-package 2 below, while CreateActorFromSet takes the model number 1.
  std::vector<ORV::DplBuildItem> items = {DataItem(demomodels::SetIndex(models.size()))};
  for (const demomodels::Model& m : models)
    items.push_back(PackageItem({DataItem(demomodels::MeshImage(m)), DataItem(demomodels::OneNodeSkeleton()),
                                 DataItem(demomodels::CollisionBox(m.box)), DataItem(demomodels::Descriptors(m.uListFlags))}));
  LoadedPackage set(PackageItem(items));
  ASSERT_TRUE(set.Ok());

  // The mesh image passes the render core's check.
  CDplPackage* pTarget = set.Node()->GetSubPackage(2);
  ASSERT_NE(pTarget, nullptr);
  QX::Model::Qxd20Sizes sizes{};
  ASSERT_TRUE(QX::Model::ReadQxd20Sizes(pTarget->GetItemData(0), pTarget->GetItemSize(0), &sizes));
  // The names are passed as a block of their own, so their size is taken off the total.
  const QX::Model::Qxd20Block block{static_cast<uint8_t*>(pTarget->GetItemData(0)), pTarget->GetItemSize(0),
                                    sizes.nTotal - sizes.nNames, sizes.nNames, sizes.nIndex, sizes.nVertex, sizes.nSkin};
  EXPECT_EQ(QX::Model::CheckQxd20(block), 0);

  ORV::COrv7ActorBuilder& builder = ORV::COrv7ActorBuilder::GetInstance();
  builder.m_pModelSets = set.Node();
  COrv7Actor* a = nullptr;
  ASSERT_TRUE(builder.CreateActorFromSet(&a, 1));
  // The builder is a singleton and only borrows the set, so the pointer is cleared before the
  // local package goes away.
  builder.m_pModelSets = nullptr;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_nKind, 3);
  ASSERT_NE(a->GetSlot(0), nullptr);
  ASSERT_NE(a->GetSlot(0)->m_pState->m_pCollisionParts, nullptr);
  EXPECT_TRUE(a->GetSlot(0)->m_pState->m_pCollisionParts->IsBound());
  EXPECT_NEAR(a->m_vSphereA.y, 2.0f, 1e-4f);

  // Mode 2 registers the collision parts as model bodies, where mode 0 registers the sphere.
  a->m_nCollisionMode = 2;
  a->m_vPosition = {10.0f, 0.0f, 12000.0f, 1.0f};
  // The root matrix and then the node matrices are brought up to the new position before
  // registration; otherwise the box would not be at 12 km.
  a->UpdateRootMatrix(nullptr);
  a->UpdateMatricesNow(-1);
  a->RegisterCollisionShapes(-1);
  // The base slot and the undamaged slot (both slot 0 here) register the parts.
  ASSERT_GE(a->GetCollisionEntryCount(), 1);
  for (int32_t i = 0; i < a->GetCollisionEntryCount(); ++i)
    EXPECT_EQ(a->GetCollisionEntry(i)->GetKind(), COrv7CollisionBody::kModel);

  // Down through the box's top (y 0..4) and 8 m beside it.
  COrv7CollisionSegment hit{}, miss{};
  hit.start = {10.0f, 50.0f, 12000.0f, 1.0f};
  hit.end = {10.0f, -1.0f, 12000.0f, 1.0f};
  // The box is a centre and half extents, so here it reaches from x 5 to 15 and x 18 passes
  // outside it.
  miss.start = {18.0f, 50.0f, 12000.0f, 1.0f};
  miss.end = {18.0f, -1.0f, 12000.0f, 1.0f};
  COrv7CollisionBody* h = w->CreateSegmentBody(&hit, 77, 1, 2, true);
  COrv7CollisionBody* m = w->CreateSegmentBody(&miss, 78, 1, 2, true);
  ASSERT_NE(h, nullptr);
  ASSERT_NE(m, nullptr);
  w->Update();
  ASSERT_GE(h->uHitCount, 1);
  // The segment comes from above and meets the top first: centre height 2 plus half height 2.
  EXPECT_NEAR(h->GetNearestHit()->point.y, 4.0f, 0.01f);
  EXPECT_EQ(m->uHitCount, 0);
  a->ReleaseCollisionShapes();
  delete a;
}

}  // namespace
