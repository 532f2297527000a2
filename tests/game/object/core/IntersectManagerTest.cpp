// The intersection manager's request pool, result fetch and immediate segment test, and the
// geometry tests.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "game/object/CollisionScene.h"
#include "game/object/ObjTestSupport.h"
#include "physics/collision/CollisionFixtures.h"
#include "physics/MapSurfaceProbe.h"
#include "game/object/core/IntersectManager.h"
#include "physics/CollisionWorld.h"

using ORV::COrv7IntersectManager;
using ORV::COrv7IntersectRequest;
using zylib::Vector4;

namespace {

class IntersectTest : public ::testing::Test {
protected:
  void SetUp() override {
    manager.AllocatePool();
    manager.ClearRequests();
  }
  void TearDown() override {
    manager.ClearRequests();
    MapSurfaceProbe::SetSource(nullptr);
  }
  COrv7IntersectRequest* Segment(Vector4 a, Vector4 b, uint32_t uFlags = 1) {
    return manager.RequestSegment(a, b, 1.0f, uFlags, 7, false);
  }
  objtest::CollisionScene scene;
  COrv7IntersectManager manager;
};

TEST_F(IntersectTest, ThePoolHolds1024RequestsAFrame) {
  ASSERT_NE(manager.GetPool(), nullptr);
  for (int i = 0; i < 1024; ++i) ASSERT_NE(Segment({0, 0, 0, 1}, {1, 0, 0, 1}), nullptr) << i;
  EXPECT_EQ(Segment({0, 0, 0, 1}, {1, 0, 0, 1}), nullptr);
  EXPECT_EQ(manager.GetCount(), 1024);
  manager.ClearRequests();
  EXPECT_NE(Segment({0, 0, 0, 1}, {1, 0, 0, 1}), nullptr);
}

TEST_F(IntersectTest, ARefusedRequestStillUsesItsRecord) {
  EXPECT_EQ(Segment({5, 5, 5, 1}, {5, 5, 5, 1}), nullptr);  // zero length
  EXPECT_EQ(manager.GetCount(), 1);
  COrv7IntersectRequest* r = Segment({0, 0, 0, 1}, {0, 0, 10, 1});
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r, manager.GetPool() + 1);
}

TEST_F(IntersectTest, CoordinatesFrom2To24AreRefused) {
  const float kInf = std::numeric_limits<float>::infinity();
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float f;
    bool bAccepted;
  } const kCases[] = {{16777216.0f, false}, {16777214.0f, true}, {-16777216.0f, false},
                      {kInf, false},        {-kInf, false},      {kNan, false}};
  for (const Case& c : kCases) {
    EXPECT_EQ(Segment({c.f, 0, 0, 1}, {0, 0, 0, 1}) != nullptr, c.bAccepted) << c.f;
    EXPECT_EQ(Segment({0, 0, 0, 1}, {0, 0, c.f, 1}) != nullptr, c.bAccepted) << c.f;
  }
}

TEST_F(IntersectTest, RequestsStoreTheSegmentAndTheirFlags) {
  COrv7IntersectRequest* r = manager.RequestSegmentEx2({1, 2, 3, 0}, {4, 5, 6, 0}, 2.5f, 0x108, 42, false, true);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_vStart.w, 1.0f);
  EXPECT_EQ(r->m_vEnd.z, 6.0f);
  EXPECT_EQ(r->m_fRadius, 2.5f);
  EXPECT_EQ(r->m_uFlags, 0x01 | 0x22 | 0x04 | 0x08);
  EXPECT_EQ(r->m_fFraction, 1.0f);
  EXPECT_EQ(r->m_uQueryId, 0xFFFFu);
  EXPECT_EQ(r->m_hitObject.m_nId, -1);
  EXPECT_EQ(manager.GetOwnRecord().m_uQueryId, 42u);
  ASSERT_NE(r->m_pQuery, nullptr);
  // The world's one-frame segment body reads the record's segment part in place.
  EXPECT_EQ(r->m_pQuery->pShape, static_cast<const void*>(&r->m_vStart));
  EXPECT_EQ(r->m_pQuery->GetKind(), COrv7CollisionBody::kSegment);
  EXPECT_EQ(r->m_pQuery->uState & COrv7CollisionBody::kOneFrame, COrv7CollisionBody::kOneFrame);
  EXPECT_EQ(r->m_pQuery->uOwnerId, 42u);
  EXPECT_EQ(r->m_pQuery->uCategory, 1);
  EXPECT_EQ(r->m_pQuery->uMask, COrv7IntersectManager::FilterBits(0x108));

  COrv7IntersectRequest* s = manager.RequestSphere({0, 0, 0, 1}, {0, 0, 0, 1}, 3.0f, 0x200, 1, false, false, 0.5f);
  ASSERT_NE(s, nullptr);  // a sphere may have zero length
  EXPECT_EQ(s->m_uFlags, 0x02 | 0x40 | 0x10);
  EXPECT_EQ(s->m_fSecondValue, 0.5f);
  EXPECT_EQ(manager.RequestSphere({0, 0, 0, 1}, {0, 0, 0, 1}, 0.0f, 0, 1, false, false, 0.0f), nullptr);
  EXPECT_EQ(manager.RequestMarker({0, 0, 0, 1}, -1.0f, 3, false), nullptr);
  EXPECT_NE(manager.RequestMarker({0, 0, 0, 1}, 1.0f, 3, false), nullptr);
}

TEST(IntersectFilter, CallerFlagsGiveCollisionFilterBits) {
  struct Case {
    uint32_t uCaller, uFilter;
  } const kCases[] = {{0x001, 0x02}, {0x100, 0x02}, {0x002, 0x0C}, {0x008, 0x08}, {0x010, 0x04},
                      {0x020, 0x10}, {0x080, 0x20}, {0x040, 0x40}, {515, 0x0E},   {0x000, 0x00}};
  for (const Case& c : kCases) EXPECT_EQ(COrv7IntersectManager::FilterBits(c.uCaller), c.uFilter) << c.uCaller;
}

TEST(IntersectPool, WithoutAPoolEveryRequestIsNull) {
  COrv7IntersectManager m;
  EXPECT_EQ(m.RequestSegment({0, 0, 0, 1}, {1, 0, 0, 1}, 1.0f, 1, 0, false), nullptr);
  m.AllocatePool();
  EXPECT_NE(m.RequestSegment({0, 0, 0, 1}, {1, 0, 0, 1}, 1.0f, 1, 0, false), nullptr);
  m.FreePool();
  EXPECT_EQ(m.GetPool(), nullptr);
  m.ClearRequests();
}

int32_t Marked(float, float) { return 1; }

TEST(IntersectKind, CategoriesGiveHitKinds) {
  const Vector4 p = {0, 0, 0, 1};
  struct Case {
    uint32_t uCategory;
    int32_t nKind;
  } const kCases[] = {{0x01, 2}, {0x20, 2}, {0x04, 6}, {0x08, 0}, {0x10, 7}, {0x40, 9}, {0x41, 9}, {0x05, 6}, {0, 0}};
  for (const Case& c : kCases) EXPECT_EQ(COrv7IntersectManager::HitKind(c.uCategory, p), c.nKind) << c.uCategory;
  MapSurfaceProbe::SetSource(Marked);
  EXPECT_EQ(COrv7IntersectManager::HitKind(0x08, p), 1);
  EXPECT_EQ(COrv7IntersectManager::HitKind(0x09, p), 1);
  MapSurfaceProbe::SetSource(nullptr);
}

// A hit of the frame's collision jobs: the other body of the contact becomes the hit object.
TEST_F(IntersectTest, FetchResultCopiesTheHitOfTheContact) {
  // A map area model whose only part is marked 0x40.
  coltest::ModelBuilder m("COLH", 0, 1, 1);
  const uint32_t uPart = m.AddBoxPart(0, {0, 0, 0}, {20, 1, 20},
                                      COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kPackets | 0x40);
  m.AddPackets(uPart, coltest::FlatSquare(0, 20));
  std::vector<uint8_t>& block = m.Finish();
  const COrv7CollisionModel* pArea = COrv7CollisionModel::Bind(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_NE(pArea, nullptr);
  const std::vector<zylib::Matrix44> matrices = coltest::Identities(1);
  COrv7CollisionBody* pMap = scene.w->CreateFrameModelBody(pArea, matrices.data(), 9, 4, 1, true);
  ASSERT_NE(pMap, nullptr);
  pMap->uOwnerId = 300;
  COrv7IntersectRequest* r = Segment({1, 100, 3, 1}, {1, -10, 3, 1}, 2);
  ASSERT_NE(r, nullptr);
  // No step yet: nothing is copied.
  manager.FetchResult(r);
  EXPECT_EQ(r->m_uCategory, 0u);
  EXPECT_EQ(r->m_uHitId, 0xFFFFu);
  scene.Step();
  manager.FetchResult(r);
  EXPECT_FLOAT_EQ(r->m_vHitPosition.y, 0.0f);
  EXPECT_FLOAT_EQ(r->m_vHitPosition.x, 1.0f);
  EXPECT_FLOAT_EQ(std::fabs(r->m_vHitNormal.y), 1.0f);
  EXPECT_EQ(r->m_uCategory, 0x08u | 0x1000000u);
  EXPECT_EQ(r->m_uMaterial, 9);
  EXPECT_EQ(r->m_uHitId, 300u);
  EXPECT_EQ(r->m_uQueryId, 7u);
  EXPECT_EQ(r->m_nKind, 0);  // the map has no surface mask data
  EXPECT_EQ(r->m_hitObject.m_nId, -1);  // the map is no object
}

// Only one body known (the terrain height field): the map category is added and that body's id
// becomes the querying id.
TEST_F(IntersectTest, AHeightFieldHitKnowsOnlyTheQuery) {
  scene.Ground(10.0f);
  COrv7IntersectRequest* r = Segment({5, 50, 5, 1}, {5, -50, 5, 1}, 2);
  ASSERT_NE(r, nullptr);
  scene.Step();
  manager.FetchResult(r);
  EXPECT_EQ(r->m_uCategory, 0x08u);
  EXPECT_EQ(r->m_uQueryId, 7u);
  EXPECT_FLOAT_EQ(r->m_vHitPosition.y, 10.0f);
}

TEST_F(IntersectTest, BodyCategoryBitsMapToRequestCategories) {
  struct Case {
    uint8_t uBody;
    uint32_t uFilter;
    uint32_t uCategory;
    int32_t nKind;
  } const kCases[] = {
      {0x02, 0x01, 0x01, 2}, {0x20, 0x80, 0x01, 2}, {0x08, 0x08, 0x04, 6}, {0x10, 0x20, 0x10, 7}, {0x40, 0x40, 0x40, 9}};
  for (const Case& c : kCases) {
    scene.NextFrame();
    manager.ClearRequests();
    const SCollisionObjHandle target{12, 3, 0};
    ASSERT_NE(scene.Sphere({0, 0, 3, 1}, 1.0f, c.uBody, 5, &target), nullptr);
    COrv7IntersectRequest* r = Segment({0, 0, 0, 1}, {0, 0, 5, 1}, c.uFilter);
    ASSERT_NE(r, nullptr);
    scene.Step();
    manager.FetchResult(r);
    EXPECT_EQ(r->m_uCategory, c.uCategory) << int(c.uBody);
    EXPECT_EQ(r->m_nKind, c.nKind) << int(c.uBody);
    EXPECT_EQ(r->m_uHitId, 5u);
    EXPECT_EQ(r->m_hitObject.m_nId, 12);
    EXPECT_EQ(r->m_hitObject.m_uGeneration, 3);
  }
}

// A body of the requesting owner is never hit by its own request, and a category outside the
// request's filter is not hit.
TEST_F(IntersectTest, OwnBodiesAndFilteredCategoriesAreNotHit) {
  ASSERT_NE(scene.Sphere({0, 0, 3, 1}, 1.0f, 0x02, 7), nullptr);  // the owner's own body
  ASSERT_NE(scene.Sphere({0, 0, 6, 1}, 1.0f, 0x10, 8), nullptr);  // a weapon: filter 1 does not take it
  COrv7IntersectRequest* r = Segment({0, 0, 0, 1}, {0, 0, 10, 1}, 1);
  ASSERT_NE(r, nullptr);
  scene.Step();
  manager.FetchResult(r);
  EXPECT_EQ(r->m_uCategory, 0u);
}

// Without an active collision world every request is refused (its record still used).
TEST(IntersectNoWorld, RequestsAreRefusedWithoutTheWorld) {
  COrv7CollisionWorld::GetInstance()->Destroy();
  COrv7IntersectManager manager;
  manager.AllocatePool();
  EXPECT_EQ(manager.RequestSegment({0, 0, 0, 1}, {0, 0, 5, 1}, 1.0f, 1, 7, false), nullptr);
  EXPECT_EQ(manager.GetCount(), 1);
}

class SegmentNowTest : public objtest::ManagerTest {
protected:
  ORV::COrv7ObjBase* Aircraft(float x, float z) {
    ORV::COrv7ObjBase* o = Place(x, z);
    o->m_nCategory = ORV::kObjCategoryAircraft;
    o->m_model.m_fRadius = 5.0f;
    return o;
  }
  COrv7IntersectManager intersect;
};

TEST_F(SegmentNowTest, TheOwnerIsNeverReported) {
  ORV::COrv7ObjBase* owner = Aircraft(0, 0);
  ORV::COrv7ObjBase* other = Aircraft(0, 50);
  ASSERT_EQ(m->RegisterObj(owner, 3), 3);
  ASSERT_EQ(m->RegisterObj(other, 4), 4);
  m->SetupAll();
  // The owner is named by its serial, which is not its slot.
  owner->m_nSerial = 1003;
  other->m_nSerial = 1004;
  COrv7IntersectRequest result;
  // From inside the owner towards the other aircraft: the other is hit, the owner never.
  EXPECT_TRUE(intersect.IntersectSegmentNow({0, 0, 0, 1}, {0, 0, 100, 1}, 1.0f, 0x01, 1003, &result));
  EXPECT_EQ(result.m_uHitId, 4u);
  EXPECT_EQ(result.m_uCategory, 0x0F01u);
  EXPECT_EQ(result.m_nKind, 2);
  EXPECT_NEAR(result.m_fFraction, 0.44f, 1e-4f);
  EXPECT_TRUE(result.m_hitObject.IsObject(other));

  COrv7IntersectRequest alone;
  EXPECT_FALSE(intersect.IntersectSegmentNow({0, 0, -20, 1}, {0, 0, 20, 1}, 1.0f, 0x01, 1003, &alone));
  EXPECT_EQ(alone.m_fFraction, 1.0f);
  // Its slot id names nobody: a crash segment keyed so would strike its own aircraft.
  COrv7IntersectRequest bySlot;
  EXPECT_TRUE(intersect.IntersectSegmentNow({0, 0, -20, 1}, {0, 0, 20, 1}, 1.0f, 0x01, 3, &bySlot));
  EXPECT_TRUE(bySlot.m_hitObject.IsObject(owner));
  // Caller flag 0x04 takes only objects with flag 0x100.
  COrv7IntersectRequest flagged;
  EXPECT_FALSE(intersect.IntersectSegmentNow({0, 0, 0, 1}, {0, 0, 100, 1}, 1.0f, 0x05, 1003, &flagged));
  // Without object flags nothing is walked.
  COrv7IntersectRequest mapOnly;
  EXPECT_FALSE(intersect.IntersectSegmentNow({0, 0, 0, 1}, {0, 0, 100, 1}, 1.0f, 0x10, 1003, &mapOnly));
}

TEST(IntersectGeometry, SphereTests) {
  EXPECT_TRUE(ORV::SpheresOverlap({0, 0, 0, 1}, 1.0f, {1.5f, 0, 0, 1}, 1.0f));
  EXPECT_FALSE(ORV::SpheresOverlap(0, 0, 0, 1.0f, 2.0f, 0, 0, 1.0f));  // touching is not overlapping
  const Vector4 c = {0, 0, 0, 1};
  EXPECT_TRUE(ORV::SegmentHitsSphere({-5, 0.5f, 0, 1}, {5, 0.5f, 0, 1}, c, 1.0f));
  EXPECT_FALSE(ORV::SegmentHitsSphere({-5, 2, 0, 1}, {5, 2, 0, 1}, c, 1.0f));
  EXPECT_FALSE(ORV::SegmentHitsSphere({2, 0, 0, 1}, {5, 0, 0, 1}, c, 1.0f));  // closest point before the start
  EXPECT_TRUE(ORV::SegmentHitsSphere({0.5f, 0, 0, 1}, {5, 0, 0, 1}, c, 1.0f));  // an end inside
  EXPECT_TRUE(ORV::SegmentHitsSphere({0.5f, 0, 0, 1}, {0.5f, 0, 0, 1}, c, 1.0f));  // zero length
  EXPECT_FALSE(ORV::SegmentHitsSphere({3, 0, 0, 1}, {3, 0, 0, 1}, c, 1.0f));
}

TEST(IntersectGeometry, SegmentAgainstTriangle) {
  const Vector4 a = {0, 0, 0, 1}, b = {10, 0, 0, 1}, c = {0, 0, 10, 1};
  float t = 0;
  Vector4 hit, n;
  ASSERT_TRUE(ORV::SegmentHitsTriangle({2, 5, 2, 1}, {2, -5, 2, 1}, a, b, c, &t, &hit, &n));
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(hit.x, 2.0f);
  EXPECT_FLOAT_EQ(std::fabs(n.y), 1.0f);
  EXPECT_FALSE(ORV::SegmentHitsTriangle({8, 5, 8, 1}, {8, -5, 8, 1}, a, b, c, &t, &hit, &n));  // outside
  EXPECT_FALSE(ORV::SegmentHitsTriangle({2, 5, 2, 1}, {2, 1, 2, 1}, a, b, c, &t, &hit, &n));  // short
  // A degenerate triangle never hits.
  Vector4 dn;
  EXPECT_FALSE(ORV::TriangleNormal(a, {1e-6f, 0, 0, 1}, {0, 0, 1e-6f, 1}, &dn));
  EXPECT_FALSE(ORV::SegmentHitsTriangle({0, 5, 0, 1}, {0, -5, 0, 1}, a, a, a, &t, &hit, &n));
}

TEST(IntersectGeometry, BoundsGrowByPoints) {
  float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  ORV::GrowBounds(box, {1, -2, 3, 1});
  ORV::GrowBounds(box, {-1, 2, 0, 1});
  EXPECT_EQ(box[0], -1.0f);
  EXPECT_EQ(box[1], -2.0f);
  EXPECT_EQ(box[5], 3.0f);
  const Vector4 p = ORV::PointAlongRay({1, 1, 1, 1}, {0, 2, 0, 0}, 0.5f);
  EXPECT_EQ(p.y, 2.0f);
}

}  // namespace

// A frame model body (the map's per-frame bodies: owner 0, categories 4 and 8) is hit by every
// request form whatever filter bits the request sets beyond the map's.
TEST_F(IntersectTest, FrameModelBodiesAreHitUnderEveryFilterSet) {
  coltest::ModelBuilder m("COLH", 0, 1, 1);
  const uint32_t uPart = m.AddBoxPart(0, {0, 0, 0}, {20, 1, 20},
                                      COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kPackets | 0x40);
  m.AddPackets(uPart, coltest::FlatSquare(0, 20));
  std::vector<uint8_t>& block = m.Finish();
  const COrv7CollisionModel* pArea = COrv7CollisionModel::Bind(block.data(), static_cast<uint32_t>(block.size()));
  ASSERT_NE(pArea, nullptr);
  const std::vector<zylib::Matrix44> matrices = coltest::Identities(1);
  const Vector4 a = {1, 100, 3, 1}, b = {1, -10, 3, 1};
  // The requester's id: object 0 (the first slot, the player's) as well as the others; a map body
  // belongs to no object.
  for (uint32_t uFlags : {0x2u, 0x3FFu, 0x102u, 0x202u, 0xFFFFFFFFu})
    for (uint32_t uOwner : {0u, 7u, 300u})
      for (uint8_t uCategory : {uint8_t{4}, uint8_t{8}})
        for (int nForm = 0; nForm < 3; ++nForm) {
          manager.ClearRequests();
          scene.NextFrame();
          COrv7CollisionBody* pMap = scene.w->CreateFrameModelBody(pArea, matrices.data(), 9, uCategory, 1, true);
          ASSERT_NE(pMap, nullptr);
          COrv7IntersectRequest* r = nForm == 0   ? manager.RequestSegment(a, b, 1.0f, uFlags, uOwner, false)
                                     : nForm == 1 ? manager.RequestSegmentEx(a, b, 1.0f, uFlags, uOwner, false, true)
                                                  : manager.RequestSegmentEx2(a, b, 1.0f, uFlags, uOwner, false, false);
          ASSERT_NE(r, nullptr);
          scene.Step();
          manager.FetchResult(r);
          const std::string where = "flags " + std::to_string(uFlags) + " owner " + std::to_string(uOwner) +
                                    " category " + std::to_string(uCategory) + " form " + std::to_string(nForm);
          ASSERT_NE(r->m_pQuery->GetNearestHit(), nullptr) << where;
          EXPECT_NEAR(r->m_vHitPosition.y, 0.0f, 1.0f) << where;
          EXPECT_EQ(r->m_uCategory & 0x0Cu, uCategory == 4 ? 0x08u : 0x04u) << where;
        }
}
