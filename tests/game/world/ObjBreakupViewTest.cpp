#include <gtest/gtest.h>

#include "../../engine/model/NodeDataFixtures.h"
#include "../../physics/collision/CollisionFixtures.h"

#include <vector>

#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/model/ActorSkeleton.h"
#include "game/object/ObjAircraft.h"
#include "game/world/ObjBreakupView.h"
#include "game/object/ObjGround.h"
#include "physics/manager/DebrisManager.h"
#include "physics/debris/Breakup.h"
#include "physics/debris/ExplosionFramework.h"
#include "physics/rigid/RigidBody.h"

using namespace ORV;

namespace {

// A ground model: three attachment points (keys 1, 5, 7) and collision parts on points 0 and 1
// (oriented boxes 1 above their node) and one on point 9, which the skeleton does not have.
struct BreakableModel {
  BreakableModel() : builder("COLF", 0, 10, 3) {
    for (uint16_t i = 0; i < 2; ++i) {
      const uint32_t p = builder.AddBoxPart(i, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f},
                                            COrv7CollisionPart::kOriented | COrv7CollisionPart::kHasObb, i);
      builder.PutF(p + 64 + 80 + 12, 1.0f);  // the oriented box's quaternion w
    }
    const uint32_t p = builder.AddBoxPart(2, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f},
                                          COrv7CollisionPart::kOriented | COrv7CollisionPart::kHasObb, 9);
    builder.PutF(p + 64 + 80 + 12, 1.0f);
    bytes = builder.Finish();
    parts = COrv7CollisionModel::Bind(bytes.data(), static_cast<uint32_t>(bytes.size()));
    state.SetCollisionParts(parts);
    for (int32_t i = 0; i < 3; ++i)
      state.m_pSkeleton->GetNodeWorldMatrix(i)->row[3] = {100.0f + 2.0f * static_cast<float>(i), 10.0f, 50.0f, 1.0f};
    actor.m_apSlots[0] = &model;
    actor.SetBoundingRadius(3.0f, 0);
  }
  ~BreakableModel() { actor.m_apSlots[0] = nullptr; }
  zylib::Matrix44& World(int32_t i) const { return *state.m_pSkeleton->GetNodeWorldMatrix(i); }

  coltest::ModelBuilder builder;
  std::vector<uint8_t> bytes;
  COrv7CollisionModel* parts = nullptr;
  orv_test::SkeletonSlot slot{orv_test::AttachPointNodeData({1, 5, 7})};
  COrv7ActorModelState& state = slot.state;
  COrv7ActorModel& model = slot.model;
  COrv7Actor actor;
};

class ObjBreakupViewTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7DebrisManager::SetInstance(&debris);
    debris.CreateWorld();
    debris.SetActorViews(&ActorBreakupViews());
  }
  void TearDown() override { COrv7DebrisManager::SetInstance(nullptr); }
  uint32_t Bodies() const { return debris.GetWorld()->getBodyCount(); }
  COrv7DebrisManager debris;
};

TEST_F(ObjBreakupViewTest, ADestroyedGroundObjectBreaksItsPartShapesIntoTheWorld) {
  BreakableModel m;
  ASSERT_NE(m.parts, nullptr);
  COrv7ObjGround o;
  o.m_model.m_pActor = &m.actor;
  o.m_current.m_vPosition = {100.0f, 10.0f, 50.0f, 1.0f};
  ASSERT_TRUE(o.Destroy(0x1u, 0.0f));
  EXPECT_NE(m.actor.m_uFlags & COrv7Actor::kDebrisMade, 0u);
  // The two shapes on existing points became debris boxes (the one on point 9 stays), beside the
  // wreck's own debris body.
  ASSERT_EQ(Bodies(), 3u);
  ASSERT_EQ(debris.GetOwnedBodies().size(), 1u);
  EXPECT_EQ(debris.GetOwnedBodies()[0].pOwner, &o);
  ASSERT_EQ(debris.GetEntries().size(), 1u);
  const breakup::BreakupEntry& e = *debris.GetEntries()[0];
  ASSERT_EQ(e.parts.size(), 2u);
  EXPECT_EQ(e.mainIndex, 0);
  EXPECT_EQ(e.parts[0]->attachIndex, 0);
  EXPECT_EQ(e.ownerId, o.m_nObjId);
  const physics::Vector3 p = e.parts[1]->box->body->getPosition();
  EXPECT_FLOAT_EQ(p.x, 102.0f);
  EXPECT_FLOAT_EQ(p.y, 11.0f);  // the box centre 1 above its node
  EXPECT_FLOAT_EQ(p.z, 50.0f);
  breakup::BreakupActor* pView = debris.FindActorView(&m.actor);
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->nodes[1].partKind, 5);
  EXPECT_TRUE(pView->nodes[1].detached);
  // A second break-up of the same (broken) model adds nothing; a reset takes the wreck's body out
  // of the world.
  COrv7ObjGround q;
  q.m_model.m_pActor = &m.actor;
  EXPECT_TRUE(q.Destroy(0x1u, 0.0f));
  EXPECT_EQ(Bodies(), 3u);
  q.Reset();
  EXPECT_EQ(Bodies(), 3u);
  o.Reset();
  EXPECT_EQ(Bodies(), 2u);
  EXPECT_TRUE(debris.GetOwnedBodies().empty());
  o.m_model.m_pActor = q.m_model.m_pActor = nullptr;
}

TEST_F(ObjBreakupViewTest, PiecesFlyWithTheThrowAndTheirPosesReachTheSkeleton) {
  BreakableModel m;
  const zylib::Vector4 v = {0.5f, 1.0f, 0.0f, 0.0f};  // a displacement per frame of 0.1 s
  debris.BreakUpModel(nullptr, &m.actor, 0.1f, 1, 1, &v);
  ASSERT_EQ(Bodies(), 1u);  // only shape 1: from the start piece, one piece
  const physics::RigidBody* pBody = debris.GetWorld()->getBody(0)->body;
  EXPECT_NEAR(pBody->getVelocity().x, 5.0f, 1e-4f);
  EXPECT_NEAR(pBody->getVelocity().y, 10.0f, 1e-4f);
  debris.GetWorld()->duration = 0.1f;  // the step's caller sets the world's duration
  debris.Update(0.1f);
  debris.SyncModels();
  const physics::Vector3 b = pBody->getPosition();
  // The node's world matrix is the piece's pose (the box 1 above it) and is kept by the passes.
  const uint16_t* pParents = m.state.m_pSkeleton->GetParentTable();
  EXPECT_EQ(pParents[1], COrv7ActorSkeleton::kSkipped);
  EXPECT_NEAR(m.World(1).row[3].x, b.x, 1e-4f);
  EXPECT_NEAR(m.World(1).row[3].y + 1.0f, b.y, 1e-3f);
  EXPECT_GT(m.World(1).row[3].x, 102.0f);
  m.state.m_pSkeleton->WorldPass(m.actor.m_mtxWorld);
  EXPECT_NEAR(m.World(1).row[3].x, b.x, 1e-4f);
  EXPECT_EQ(pParents[0], 0xFFFF);  // the pieces not broken off stay on the model
}

TEST_F(ObjBreakupViewTest, RemovingOrDeletingTheActorTakesItsPiecesOutOfTheWorld) {
  {
    BreakableModel m;
    debris.BreakUpModel(nullptr, &m.actor, 0.1f, 0, 0, nullptr);
    ASSERT_EQ(Bodies(), 2u);
    debris.RemoveObject(&m.actor);
    EXPECT_EQ(Bodies(), 0u);
    EXPECT_TRUE(debris.GetEntries().empty());
    EXPECT_EQ(debris.FindActorView(&m.actor), nullptr);
    // A reset actor may break again.
    m.actor.m_uFlags &= ~COrv7Actor::kDebrisMade;
    m.state.m_pSkeleton->RestoreParents();
    debris.BreakUpModel(nullptr, &m.actor, 0.1f, 0, 0, nullptr);
    EXPECT_EQ(Bodies(), 2u);
  }
  // The fixture's actor is gone: so are its pieces and its view.
  EXPECT_EQ(Bodies(), 0u);
  EXPECT_TRUE(debris.GetEntries().empty());
  // Clearing the world lets every view go.
  BreakableModel n;
  debris.BreakUpModel(nullptr, &n.actor, 0.1f, 0, 0, nullptr);
  debris.ClearWorld();
  EXPECT_EQ(debris.FindActorView(&n.actor), nullptr);
}

TEST_F(ObjBreakupViewTest, WithoutPartsWorldOrViewsTheModelIsOnlyMarked) {
  // No collision parts.
  BreakableModel m;
  m.state.SetCollisionParts(nullptr);
  debris.BreakUpModel(nullptr, &m.actor, 0.1f, 0, 0, nullptr);
  EXPECT_NE(m.actor.m_uFlags & COrv7Actor::kDebrisMade, 0u);
  EXPECT_EQ(Bodies(), 0u);
  EXPECT_EQ(debris.FindActorView(&m.actor), nullptr);
  // No view source.
  BreakableModel n;
  debris.SetActorViews(nullptr);
  debris.BreakUpModel(nullptr, &n.actor, 0.1f, 0, 0, nullptr);
  EXPECT_NE(n.actor.m_uFlags & COrv7Actor::kDebrisMade, 0u);
  EXPECT_EQ(Bodies(), 0u);
  // No world.
  COrv7DebrisManager bare;
  bare.SetActorViews(&ActorBreakupViews());
  BreakableModel k;
  bare.BreakUpModel(nullptr, &k.actor, 0.1f, 0, 0, nullptr);
  EXPECT_NE(k.actor.m_uFlags & COrv7Actor::kDebrisMade, 0u);
  EXPECT_EQ(bare.FindActorView(&k.actor), nullptr);
}

TEST_F(ObjBreakupViewTest, AModelWithSubModelsBreaksTheFirstMainSlotWithParts) {
  BreakableModel m;
  COrv7ActorModelState bare;
  COrv7ActorModel shown;
  shown.m_pState = &bare;
  m.actor.m_apSlots[0] = &shown;  // the active model has no parts
  m.actor.m_apSlots[3] = &m.model;
  debris.BreakUpModel(nullptr, &m.actor, 0.1f, 0, 0, nullptr);
  EXPECT_EQ(Bodies(), 0u);
  BreakableModel n;
  n.actor.m_apSlots[0] = &shown;
  n.actor.m_apSlots[3] = &n.model;
  n.actor.m_uFlags |= 1u << 22;
  debris.BreakUpModel(nullptr, &n.actor, 0.1f, 0, 0, nullptr);
  EXPECT_EQ(Bodies(), 2u);
  m.actor.m_apSlots[3] = n.actor.m_apSlots[3] = nullptr;
  m.actor.m_apSlots[0] = n.actor.m_apSlots[0] = nullptr;
  shown.m_pState = nullptr;
}

}  // namespace

// The crash pass's requests break a wreck's part shapes through the same view: the small-parts
// rule picks the kind-5 piece, the main part comes off once, a named kind only for part state 1,
// all parts one at a time; the owner record follows the object.
TEST_F(ObjBreakupViewTest, TheCrashPassRequestsBreakAWreckThroughItsView) {
  BreakableModel m;
  COrv7ObjAircraft plane;
  plane.m_model.m_pActor = &m.actor;
  plane.m_uState = COrv7ObjBase::kDying;
  plane.EnsureFlight()->m_uMode = 3;
  plane.m_deathTimer.Start(4.0f, 1);
  debris.BreakRandomPart(&plane, &m.actor, 0.1f, 1.0f, 1, COrv7DebrisManager::FilterA);
  ASSERT_EQ(Bodies(), 1u);
  const breakup::BreakupEntry* e = debris.GetEntries()[0];
  EXPECT_EQ(e->parts[0]->attachIndex, 1);
  EXPECT_FALSE(debris.IsBreaking());
  const breakup::BreakupOwner* o = e->parts[0]->aircraft;
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->category, 4);
  EXPECT_EQ(o->crashKind, 3);
  EXPECT_EQ(o->stateWord & 0x400u, 0x400u);
  EXPECT_FLOAT_EQ(o->crashTimeTotal, 4.0f);
  EXPECT_TRUE(debris.IsRootBreakable(&plane, &m.actor, 0.1f));
  EXPECT_EQ(Bodies(), 2u);
  EXPECT_FALSE(debris.IsRootBreakable(&plane, &m.actor, 0.1f));  // once
  EXPECT_EQ(debris.GetEntries().size(), 1u);
  EXPECT_EQ(debris.FindEntry(debris.FindActorView(&m.actor))->mainIndex, 0);
  // Nothing is left to break: point 9 is not in the skeleton.
  debris.BreakNamedPart(&plane, &m.actor, 0.1f, 5, 0, 1);
  debris.BreakParts(&plane, &m.actor, 0.1f, 0, 0, 1.0f, COrv7DebrisManager::FilterA);
  EXPECT_EQ(Bodies(), 2u);
  // A reset lets the crash pass's view and pieces go too, though they set no debris flag.
  EXPECT_EQ(m.actor.m_uFlags & COrv7Actor::kDebrisMade, 0u);
  m.actor.ResetState(0);
  EXPECT_EQ(debris.FindActorView(&m.actor), nullptr);
  EXPECT_EQ(Bodies(), 0u);
  plane.m_model.m_pActor = nullptr;
}

TEST_F(ObjBreakupViewTest, NamedPartsAllPartsAndTheSchedule) {
  {
    BreakableModel m;
    COrv7ObjAircraft plane;
    debris.BreakNamedPart(&plane, &m.actor, 0.1f, 5, 0, 0);
    EXPECT_EQ(Bodies(), 0u);  // the part is not damaged
    debris.BreakNamedPart(&plane, &m.actor, 0.1f, 5, 0, 1);
    ASSERT_EQ(Bodies(), 1u);
    EXPECT_EQ(debris.GetEntries()[0]->parts[0]->attachIndex, 1);
    debris.BreakParts(&plane, &m.actor, 0.1f, 1, 1, 1.0f, COrv7DebrisManager::FilterB);
    EXPECT_EQ(Bodies(), 1u);  // the first piece left is kind 1: refused
    debris.BreakParts(&plane, &m.actor, 0.1f, 0, 0, 1.0f, COrv7DebrisManager::FilterB);
    EXPECT_EQ(Bodies(), 2u);  // filter off
    // Without a schedule no part falls due however long the wreck lies.
    BreakableModel n;
    debris.SettleWreck(&plane, &n.actor, 0.1f, 0.0f, 1.0e30f);
    EXPECT_EQ(Bodies(), 2u);
    ASSERT_NE(debris.FindActorView(&n.actor), nullptr);
  }
  EXPECT_EQ(Bodies(), 0u);
  // With the model's schedule, the parts whose time has passed come off.
  BreakableModel m;
  m.state.ResetBreakUp(nullptr, 0);
  ASSERT_EQ(m.state.GetBreakUpPartCount(), 3u);
  BreakUpPartState* s = m.state.GetBreakUpParts();
  for (uint32_t i = 0; i < 3; ++i) {
    s[i].fTime = 1.0f + static_cast<float>(i);
    s[i].nDelay = 0;
    s[i].nStageA = s[i].nStageB = 1;
  }
  s[1].nDelay = 1;
  s[1].fExtraDelay = 0.5f;  // due at 2.5
  COrv7ObjAircraft plane;
  debris.SettleWreck(&plane, &m.actor, 0.1f, 9.5f, 10.0f);  // 0.5 s in
  EXPECT_EQ(Bodies(), 0u);
  debris.SettleWreck(&plane, &m.actor, 0.1f, 8.8f, 10.0f);  // 1.2 s
  EXPECT_EQ(Bodies(), 1u);
  debris.SettleWreck(&plane, &m.actor, 0.1f, 7.9f, 10.0f);  // 2.1 s: shape 1 waits for its delay
  EXPECT_EQ(Bodies(), 1u);
  debris.SettleWreck(&plane, &m.actor, 0.1f, 7.4f, 10.0f);  // 2.6 s
  EXPECT_EQ(Bodies(), 2u);
  // No world: the requests make no view.
  COrv7DebrisManager bare;
  bare.SetActorViews(&ActorBreakupViews());
  BreakableModel k;
  EXPECT_FALSE(bare.IsRootBreakable(&plane, &k.actor, 0.1f));
  bare.BreakRandomPart(&plane, &k.actor, 0.1f, 1.0f, 1, COrv7DebrisManager::FilterA);
  EXPECT_EQ(bare.FindActorView(&k.actor), nullptr);
}

TEST_F(ObjBreakupViewTest, ALaterRequestPlacesItsPieceWhereTheNodeIsNow) {
  BreakableModel m;
  COrv7ObjAircraft plane;
  debris.BreakNamedPart(&plane, &m.actor, 0.1f, 5, 0, 1);
  ASSERT_EQ(Bodies(), 1u);
  // The wreck moves on before its main part comes off.
  m.World(0).row[3] = {200.0f, 10.0f, 50.0f, 1.0f};
  EXPECT_TRUE(debris.IsRootBreakable(&plane, &m.actor, 0.1f));
  ASSERT_EQ(Bodies(), 2u);
  const breakup::BreakupEntry& e = *debris.GetEntries()[0];
  ASSERT_EQ(e.parts.size(), 2u);
  ASSERT_EQ(e.mainIndex, 0);
  EXPECT_EQ(e.parts[0]->attachIndex, 0);
  const physics::Vector3 p = e.parts[0]->box->body->getPosition();
  EXPECT_FLOAT_EQ(p.x, 200.0f);
  EXPECT_FLOAT_EQ(p.y, 11.0f);
  EXPECT_FLOAT_EQ(p.z, 50.0f);
}
