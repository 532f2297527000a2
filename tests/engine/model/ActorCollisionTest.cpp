// An actor's collision entries in the real collision world: registered, owned, hit and released.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/model/Actor.h"
#include "physics/collision/CollisionTypes.h"
#include "physics/collision/CollisionWorld.h"

using ORV::COrv7Actor;
using zylib::Vector4;

namespace {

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
    w->Destroy();
    w->Init();
    w->SetRunInPlace(true);
    COrv7Actor::SetCollisionOwnerOps({KeyOf, IdOf, nullptr});
    actor.m_nCollisionMode = 0;
    actor.m_vSphereA = {0.0f, 0.0f, 0.0f, 4.0f};
    actor.m_vPosition = {10.0f, 0.0f, 50.0f, 1.0f};
  }
  void TearDown() override {
    actor.ReleaseCollisionShapes();
    COrv7Actor::SetCollisionOwnerOps({});
    w->SetRunInPlace(false);
    w->Destroy();
  }
  // A segment body through the actor's position along z, of category 1 hitting mask 2.
  COrv7CollisionBody* Segment(COrv7CollisionSegment* pSeg, float x) {
    *pSeg = COrv7CollisionSegment{};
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
  EXPECT_NEAR(s->GetNearestHit()->point.z, 46.0f, 0.01f);
  EXPECT_EQ(m->uHitCount, 0);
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
  std::memcpy(params + 16, &uFlags, 4);
  actor.m_pParams = params;
  actor.RegisterCollisionShapes(-1);
  EXPECT_EQ(actor.GetCollisionEntryCount(), 0);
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
  EXPECT_FALSE(b->IsActive());
  COrv7CollisionSegment seg;
  COrv7CollisionBody* s = Segment(&seg, 10.0f);
  w->Update();
  EXPECT_EQ(s->uHitCount, 0);
}

}  // namespace
