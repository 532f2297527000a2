/*
 * Drives the collision world through its public calls: a test creates bodies, runs Update, then
 * reads pairs, hit lists, record counts and job sizes. The world and the ground height field are
 * process-wide, so the fixture rebuilds the first and releases the second around every test.
 * Bodies are given pointers to segments, spheres and matrices that the fixture owns. Several tests
 * skip the world and feed hand-made records straight to a pair job, comparing its output with
 * counts or with a plain double loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "CollisionFixtures.h"
#include "physics/collision/CollisionJobs.h"
#include "physics/collision/CollisionModel.h"
#include "physics/collision/CollisionWorld.h"

using coltest::P;
using zylib::Vector4;

namespace {
COrv7CollisionSegment Seg(Vector4 s, Vector4 e, float r = 0.0f, uint8_t f = 0) {
  COrv7CollisionSegment seg{};
  seg.start = s;
  seg.end = e;
  seg.radius = r;
  seg.flags = f;
  return seg;
}

// The world is a singleton, so state left by one test would reach the next; both ends of each test
// therefore destroy it.
class CollisionWorldTest : public ::testing::Test {
protected:
  void SetUp() override {
    w = COrv7CollisionWorld::GetInstance();
    w->Destroy();
    w->Init();
    ASSERT_TRUE(w->IsActive());
    w->SetRunInPlace(false);
    matrices = coltest::Identities(4);
  }
  void TearDown() override {
    w->SetRunInPlace(false);
    w->Destroy();
    // The height field lives outside the world and Destroy is not relied on to drop it. Ground
    // left behind would add hits to later tests that expect only body pairs.
    COrv7CollisionHeightField::GetGlobal().Release();
  }

  // A bound triangle model: a flat square of half size s at height y, one part.
  const COrv7CollisionModel* Square(float y, float s) {
    coltest::ModelBuilder m("COLH", 0, 1, 1);
    // The square itself has no thickness, so its part gets a box reaching 1 above and 1 below the
    // plane. The returned part index ties the triangle packets to that box.
    const uint32_t p = m.AddBoxPart(0, {0, y, 0}, {s, 1, s}, COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kPackets);
    m.AddPackets(p, coltest::FlatSquare(y, s));
    // The bytes are copied out of the builder, which dies on return, and the model is bound to the
    // stored copy. Binding before the copy would leave it on the builder's bytes.
    blocks.push_back(m.Finish());
    return COrv7CollisionModel::Bind(blocks.back().data(), static_cast<uint32_t>(blocks.back().size()));
  }
  COrv7CollisionSegment* NewSeg(Vector4 s, Vector4 e, float r = 0.0f, uint8_t f = 0) {
    // The body reads its segment through this pointer during Update. Appending to a deque never
    // moves existing elements, whereas a growing vector would leave earlier bodies with dangling
    // pointers.
    segments.push_back(Seg(s, e, r, f));
    return &segments.back();
  }
  Vector4* NewSphere(float x, float y, float z, float r) {
    spheres.push_back(Vector4{x, y, z, r});
    return &spheres.back();
  }

  COrv7CollisionWorld* w = nullptr;
  std::vector<zylib::Matrix44> matrices;
  std::deque<std::vector<uint8_t>> blocks;
  std::deque<COrv7CollisionSegment> segments;
  std::deque<Vector4> spheres;
  const Vector4 zero{0, 0, 0, 0};
};
}  // namespace

TEST_F(CollisionWorldTest, AClosedCreationGateBlocksAllocBodyButNotFrameModelBodies) {
  const COrv7CollisionModel* pModel = Square(0, 10);
  ASSERT_NE(pModel, nullptr);
  w->SetCreationGate(false);
  EXPECT_EQ(w->AllocBody(1, 1, false, false), nullptr);
  // The third argument picks a pooled body (false) or a one-frame body (true); the closed gate
  // refuses both, and segment bodies as well.
  EXPECT_EQ(w->AllocBody(1, 1, true, false), nullptr);
  EXPECT_EQ(w->CreateSegmentBody(NewSeg(P(0, 5, 0), P(0, -5, 0)), 1, 1, 4, true), nullptr);
  EXPECT_NE(w->CreateFrameModelBody(pModel, matrices.data(), 3, 4, 1, true), nullptr);
  w->SetCreationGate(true);
  // Success after reopening shows that the nulls above came from the gate and not from an empty
  // pool.
  EXPECT_NE(w->AllocBody(1, 1, false, false), nullptr);
}

TEST_F(CollisionWorldTest, ThePoolHands2047SlotsAndReusesTheLastFreedFirst) {
  std::vector<COrv7CollisionBody*> v;
  for (int i = 0; i < 2047; ++i) {
    COrv7CollisionBody* b = w->AllocBody(16, 1, false, false);
    ASSERT_NE(b, nullptr) << i;
    v.push_back(b);
  }
  EXPECT_EQ(w->AllocBody(16, 1, false, false), nullptr);
  // Slot 10 is freed before slot 20, so a last-in, first-out free list must hand out 20 and then
  // 10. The null after them shows that two releases gave back exactly two slots.
  EXPECT_EQ(w->ReleaseBody(v[10], 0), 1);
  EXPECT_EQ(w->ReleaseBody(v[20], 0), 1);
  EXPECT_EQ(w->AllocBody(16, 1, false, false), v[20]);
  EXPECT_EQ(w->AllocBody(16, 1, false, false), v[10]);
  EXPECT_EQ(w->AllocBody(16, 1, false, false), nullptr);
}

TEST_F(CollisionWorldTest, ReleaseAnswersZeroWhenNothingWasReleased) {
  COrv7CollisionBody* b = w->CreateProbe(NewSphere(0, 0, 0, 1), &zero, 16, 1, false, false);
  ASSERT_NE(b, nullptr);
  // A non-zero key on the body must be matched by the caller. A refused release leaves both the
  // active state and the shape pointer as they were.
  b->uOwnerKey = 77;
  EXPECT_EQ(w->ReleaseBody(b, 78), 0);  // key mismatch
  EXPECT_TRUE(b->IsActive());
  EXPECT_NE(b->pShape, nullptr);
  w->SetReleaseGate(false);
  EXPECT_EQ(w->ReleaseBody(b, 77), 0);  // gate closed
  EXPECT_TRUE(b->IsActive());
  w->SetReleaseGate(true);
  EXPECT_EQ(w->ReleaseBody(b, 77), 1);
  EXPECT_FALSE(b->IsActive());
  EXPECT_EQ(w->ReleaseBody(b, 0), 0);  // no longer active
}

TEST_F(CollisionWorldTest, EqualOwnerIdsNeverPair) {
  const COrv7CollisionModel* pModel = Square(0, 10);
  for (uint32_t uOwner : {7u, 8u}) {
    // Drops the one-frame bodies of the previous pass. If they stayed, the segment of owner 8
    // would meet two models of owner 7 and the count would be 2, not 1.
    w->BeginFrame();
    // Category and mask are 0xFF on both bodies, so the masks always agree and only the owner ids
    // can prevent the pair.
    COrv7CollisionBody* m = w->CreateFrameModelBody(pModel, matrices.data(), 0, 0xFF, 0xFF, true);
    ASSERT_NE(m, nullptr);
    m->uOwnerId = 7;
    COrv7CollisionBody* s = w->CreateSegmentBody(NewSeg(P(1, 5, 1), P(1, -5, 1)), uOwner, 0xFF, 0xFF, true);
    ASSERT_NE(s, nullptr);
    w->Update();
    if (uOwner == 7) {
      EXPECT_EQ(w->GetPairCount(), 0);
      EXPECT_EQ(s->uHitCount, 0);
    } else {
      ASSERT_EQ(w->GetPairCount(), 1);
      EXPECT_EQ(w->GetPair(0)->pA, m);  // the model is A
      ASSERT_EQ(s->uHitCount, 1);
      EXPECT_FLOAT_EQ(s->GetNearestHit()->point.y, 0.0f);
      // The w of a contact point is the distance from the segment's start: from y = 5 down to the
      // plane at y = 0 is 5.
      EXPECT_FLOAT_EQ(s->GetNearestHit()->point.w, 5.0f);
      EXPECT_EQ(m->uHitCount, 1);
    }
  }
}

TEST_F(CollisionWorldTest, ABodyKeepsItsFirstFourHits) {
  COrv7CollisionBody* s = w->CreateSegmentBody(NewSeg(P(-100, 0, 0), P(100, 0, 0)), 1, 1, 16, false);
  ASSERT_NE(s, nullptr);
  COrv7CollisionBody* first = nullptr;
  for (int i = 0; i < 5; ++i) {
    // Spheres of radius 2 stand at x = -80, -40, 0, 40 and 80, all on the segment. Their category
    // 16 and mask 1 keep them from pairing with each other.
    COrv7CollisionBody* b = w->CreateProbe(NewSphere(-80.0f + 40.0f * i, 0, 0, 2), &zero, 16, 1, false, false);
    ASSERT_NE(b, nullptr);
    if (!first) first = b;
  }
  w->Update();
  EXPECT_EQ(first->uHitCount, 1);
  ASSERT_EQ(w->GetHitPairCount(), 5);
  ASSERT_EQ(s->uHitCount, 4);
  // The body stores pointers into the pairs' own contacts, in the order of the hit list, so they
  // are good only while those pairs are. The fifth hit still counts as a hit pair but is not kept
  // on the segment.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(s->apHits[k], &w->GetPair(w->GetHitPairs()[k])->aContacts[0]) << k;
  // The segment enters the first sphere at its near side: -80 - 2 = -82.
  EXPECT_FLOAT_EQ(s->GetNearestHit()->point.x, -82.0f);
  // The next frame starts without stale hits.
  w->ReleaseBody(s, 0);
  w->Update();
  EXPECT_EQ(w->GetHitPairCount(), 0);
  EXPECT_EQ(first->uHitCount, 0);
}

TEST_F(CollisionWorldTest, WithoutPairsTheHeightFieldPassStillRuns) {
  std::vector<uint8_t> table(256, 0);
  // Equal samples make the ground flat at y = 10. Build takes the size of this array in bytes,
  // hence the factor 4 for each float.
  std::vector<float> heights(65 * 65, 10.0f);
  COrv7CollisionHeightField::GetGlobal().Build(table.data(), heights.data(), static_cast<uint32_t>(heights.size() * 4), 1);
  COrv7CollisionBody* s = w->CreateSegmentBody(NewSeg(P(5, 50, 5), P(5, -50, 5)), 1, 1, 4, true);
  ASSERT_NE(s, nullptr);
  COrv7CollisionSegment* bad = NewSeg(P(6, 50, 5), P(6, -50, 5));
  ASSERT_NE(w->CreateSegmentBody(bad, 2, 1, 4, true), nullptr);
  // The value turns bad after creation, so the body is made from finite numbers and Update is the
  // first to meet the NaN.
  bad->start.x = std::nanf("");  // the body reads its segment in place
  w->Update();
  EXPECT_EQ(w->GetHeightRecordCount(), 1);  // the NaN start is left out
  ASSERT_EQ(s->uHitCount, 1);
  const COrv7CollisionContact* c = s->GetNearestHit();
  EXPECT_FLOAT_EQ(c->point.y, 10.0f);
  // A contact leads back to its pair through uPairIndex, and a pair against the ground has no
  // second body. Code that walks pairs must allow for a null pB.
  EXPECT_EQ(w->GetPair(c->uPairIndex)->pB, nullptr);  // the ground
}

TEST_F(CollisionWorldTest, TheWorkIsCutAsDescribed) {
  // 2047 pooled and 2048 one-frame bodies: 128 update runs each.
  for (int i = 0; i < 2047; ++i) ASSERT_NE(w->CreateProbe(NewSphere(0, 0, 0, 1), &zero, 16, 1, false, false), nullptr);
  for (int i = 0; i < 2048; ++i) ASSERT_NE(w->CreateProbe(NewSphere(0, 0, 0, 1), &zero, 16, 1, true, false), nullptr);
  w->Update();
  EXPECT_EQ(w->GetUpdateJobsUsed(), 256);
  // 2047 bodies over 128 runs: 127 runs of 16 make 2032, and the last takes the remaining 15. The
  // 2048 one-frame bodies divide evenly into runs of 16.
  EXPECT_EQ(w->GetUpdateJob(127)->nCount, 15);
  EXPECT_EQ(w->GetUpdateJob(255)->nCount, 16);
  // There are 4095 probes in all, yet the box records stop at 2048.
  EXPECT_EQ(w->GetBoxRecordCount(), 2048);

  // 13 box records: jobs 0 to 10 take one each, job 11 two.
  w->ResetPools();
  for (int i = 0; i < 13; ++i) ASSERT_NE(w->CreateProbe(NewSphere(0, 0, 0, 1), &zero, 16, 1, false, false), nullptr);
  w->Update();
  for (int j = 0; j < 11; ++j) EXPECT_EQ(w->GetTestPairJob(j)->nBoxes, 1) << j;
  // The share is the whole quotient, 13 / 12 = 1, and the last job also takes the remainder of 1.
  EXPECT_EQ(w->GetTestPairJob(11)->nBoxes, 2);
}

TEST_F(CollisionWorldTest, LengthsOf1000And1001TakeDifferentTests) {
  // The sphere lies inside the segment's box but far from the segment itself.
  for (float fLength : {1000.0f, 1001.0f}) {
    w->BeginFrame();
    const float k = fLength / 1000.0f;
    // Sides of 600 and 800 give a length of 1000, times k. At the sphere's centre, (550, 50), the
    // line is 410 away, far more than the radius of 10, though the segment's box spans 600 by 800
    // there.
    ASSERT_NE(w->CreateSegmentBody(NewSeg(P(0, 0, 0), P(600 * k, 800 * k, 0.5f * k)), 1, 1, 16, true), nullptr);
    ASSERT_NE(w->CreateProbe(NewSphere(550, 50, 0.25f, 10), &zero, 16, 1, true, false), nullptr);
    w->Update();
    // Up to 1000 the two bounds are compared, which lets this sphere through; above 1000 the
    // segment itself is tested against the box, which does not. The narrow test finds no hit
    // either way.
    EXPECT_EQ(w->GetPairCount(), fLength == 1000.0f ? 1 : 0) << fLength;
    EXPECT_EQ(w->GetHitPairCount(), 0);
  }
}

TEST_F(CollisionWorldTest, AJobStopsAt1024Entries) {
  COrv7TestPairJob job;
  std::vector<SCollisionBroadRecord> segs(40), boxes(30);
  // In order: bounds, start, end, length, category, mask, owner id, body. Category 1 with mask 16
  // here answers category 16 with mask 1 on the boxes, and the owners differ, so every combination
  // qualifies.
  for (auto& r : segs) r = SCollisionBroadRecord{{P(0, 0, 0), Vector4{1, 1, 1, 1}}, P(0, 0, 0), P(1, 0, 0), 1, 1, 16, 1, nullptr};
  for (auto& r : boxes) r = SCollisionBroadRecord{{P(0, 0, 0), Vector4{1, 1, 1, 1}}, P(0, 0, 0), P(0, 0, 0), 0, 16, 1, 2, nullptr};
  job.pSegments = segs.data();
  job.nSegments = 40;
  job.pBoxes = boxes.data();
  job.nBoxes = 30;
  job.Run();
  // 40 segments times 30 boxes would be 1200 entries, so the output is cut at its capacity.
  EXPECT_EQ(job.GetEntryCount(), 1024);
  // The spare word of the first entries carries totals: entry 1 holds the number of boxes and
  // entry 2 the number of segments.
  EXPECT_EQ(job.aOut[1].uWord2, 30u);
  EXPECT_EQ(job.aOut[2].uWord2, 40u);
}

// A later run with fewer hits leaves its output as a cleared one would be: only its own entries
// and the three count words; a new output buffer is cleared whole.
TEST_F(CollisionWorldTest, AJobsOutputHoldsOnlyItsLastRun) {
  COrv7TestPairJob job;
  std::vector<SCollisionBroadRecord> segs(40), boxes(30);
  for (auto& r : segs) r = SCollisionBroadRecord{{P(0, 0, 0), Vector4{1, 1, 1, 1}}, P(0, 0, 0), P(1, 0, 0), 1, 1, 16, 1, nullptr};
  for (auto& r : boxes) r = SCollisionBroadRecord{{P(0, 0, 0), Vector4{1, 1, 1, 1}}, P(0, 0, 0), P(0, 0, 0), 0, 16, 1, 2, nullptr};
  for (auto* v : {&segs, &boxes})
    for (auto& r : *v) r.pBody = reinterpret_cast<COrv7CollisionBody*>(&r);  // only compared
  job.pSegments = segs.data();
  job.pBoxes = boxes.data();
  auto run = [&](int32_t nSegments, int32_t nBoxes) {
    job.nSegments = nSegments;
    job.nBoxes = nBoxes;
    job.Run();
    const int32_t n = nSegments * nBoxes < 1024 ? nSegments * nBoxes : 1024;
    EXPECT_EQ(job.pOut[0].uWord2, static_cast<uint32_t>(n));
    // Walks the full capacity, not just the n entries, so leftovers of an earlier run are seen.
    // The three totals are present even where fewer than three pairs were found.
    for (int32_t e = 0; e < job.nCapacity; ++e) {
      const SCollisionTestEntry& o = job.pOut[e];
      const uint32_t uWord = e == 0 ? static_cast<uint32_t>(n) : e == 1 ? static_cast<uint32_t>(nBoxes)
                           : e == 2 ? static_cast<uint32_t>(nSegments) : 0u;
      ASSERT_EQ(o.pA == nullptr, e >= n) << e;
      ASSERT_EQ(o.uWord2, uWord) << e;
      ASSERT_EQ(o.uWord3, 0u) << e;
    }
  };
  // The first run fills all 1024 entries; the next ones need 6, 0 and 49, so each of them follows
  // output that has to be cleared or overwritten correctly.
  run(40, 30);
  run(3, 2);
  run(0, 5);
  run(7, 7);
  std::vector<SCollisionTestEntry> other(16);
  // Filled with 7 so that a buffer the job has not used before is visibly dirty. After the run of
  // 2 by 1, two entries hold pairs and the other fourteen must have null bodies.
  for (auto& o : other) o = SCollisionTestEntry{nullptr, nullptr, 7u, 7u};
  job.pOut = other.data();
  job.nCapacity = 16;
  run(2, 1);
}

TEST_F(CollisionWorldTest, FiveHeightRecordsSplitOneOneOneTwo) {
  std::vector<uint8_t> table(256, 0);
  std::vector<float> heights(65 * 65, 0.0f);
  COrv7CollisionHeightField::GetGlobal().Build(table.data(), heights.data(), static_cast<uint32_t>(heights.size() * 4), 1);
  for (int i = 0; i < 5; ++i)
    ASSERT_NE(w->CreateSegmentBody(NewSeg(P(10.0f * i, 5, 3), P(10.0f * i, -5, 3)), 1, 1, 4, true), nullptr);
  w->Update();
  EXPECT_EQ(w->GetHeightRecordCount(), 5);
  // 5 / 4 = 1 record for each task, with the remaining one added to the last.
  const int32_t kExpected[4] = {1, 1, 1, 2};
  for (int d = 0; d < 4; ++d) EXPECT_EQ(COrv7CollisionMapMeshIntersectTask::Get(d)->m_nElements, kExpected[d]);
  EXPECT_EQ(w->GetHitPairCount(), 5);
}

namespace {
struct Seen {
  int32_t nPairs, nHitPairs;
  std::vector<float> values;
  // Floats are compared exactly, so both ways of running must give bit-equal arithmetic up to the
  // sign of zero. A NaN among the values would make even identical runs unequal.
  bool operator==(const Seen& o) const { return nPairs == o.nPairs && nHitPairs == o.nHitPairs && values == o.values; }
};
}  // namespace

TEST_F(CollisionWorldTest, ResultsEqualRunningAllWorkInPlace) {
  std::vector<uint8_t> table(256, 0);
  std::vector<float> heights(65 * 65, -20.0f);
  COrv7CollisionHeightField::GetGlobal().Build(table.data(), heights.data(), static_cast<uint32_t>(heights.size() * 4), 1);
  const COrv7CollisionModel* pArea = Square(0, 40);
  const COrv7CollisionModel* pPart = Square(5, 8);
  const auto RunScene = [&](bool bInPlace) {
    // Each run starts from an empty world, so neither can inherit pairs or slots from the other.
    w->Destroy();
    w->Init();
    w->SetRunInPlace(bInPlace);
    std::vector<COrv7CollisionBody*> watch;
    for (int frame = 0; frame < 3; ++frame) {
      w->BeginFrame();
      w->CreateFrameModelBody(pArea, matrices.data(), 0, 4, 1, true);
      w->CreateFrameModelBody(pPart, matrices.data(), 0, 8, 1, true);
      for (int i = 0; i < 60; ++i) {
        const float x = -30.0f + i + frame, z = static_cast<float>(i % 7) - 3.0f;
        const uint8_t f = (i % 3 == 0) ? COrv7CollisionSegment::kEndSphere : COrv7CollisionSegment::kCapsule;
        COrv7CollisionBody* b =
            w->CreateSegmentBody(NewSeg(P(x, 30, z), P(x + 0.5f, -30, z), 1.5f, f), 100 + i, 1, 4 | 8 | 16, true);
        watch.push_back(b);
        w->CreateProbe(NewSphere(x, 10.0f + (i % 5), z, 1.0f), &zero, 16, 1, true, false);
      }
      w->Update();
    }
    Seen s{w->GetPairCount(), w->GetHitPairCount(), {}};
    for (int32_t i = 0; i < w->GetPairCount(); ++i) {
      const COrv7CollisionPair* p = w->GetPair(i);
      s.values.push_back(p->uHit);
      s.values.push_back(p->uContactCount);
      // Takes every contact slot, not only the first uContactCount, so stale data in an unused
      // slot would also show as a difference.
      for (const auto& c : p->aContacts) {
        s.values.insert(s.values.end(), {c.point.x, c.point.y, c.point.z, c.point.w, c.normal.y});
      }
    }
    // Only the last frame's 60 segments are read; the pointers gathered before them belong to
    // one-frame bodies of frames already over.
    for (size_t k = watch.size() - 60; k < watch.size(); ++k) {
      const COrv7CollisionBody* b = watch[k];
      s.values.push_back(b->uHitCount);
      // A body without hits has no nearest contact and adds nothing here. The count pushed just
      // before keeps the two lists comparable.
      if (const COrv7CollisionContact* c = b->GetNearestHit()) s.values.push_back(c->point.y);
    }
    return s;
  };
  // 60 segments against 62 boxes a frame: enough tests for the pair jobs to go to the workers.
  static_assert(60 * 62 > COrv7CollisionWorld::kInPlacePairTests);
  // 2 models, 60 segments and 60 probes make 122 bodies. Should a limit be raised past these
  // numbers, compilation stops instead of the test comparing in-place work with itself.
  static_assert(2 + 60 + 60 > COrv7CollisionWorld::kInPlaceBodies);
  const Seen threaded = RunScene(false);
  const Seen inPlace = RunScene(true);
  // Two empty results would also be equal, so a minimum number of hits is required first.
  EXPECT_GT(threaded.nHitPairs, 60);
  EXPECT_TRUE(threaded == inPlace);
}

TEST_F(CollisionWorldTest, AnEndSphereMeetsAnAreaModelOnTheWindowThread) {
  const COrv7CollisionModel* pArea = Square(0, 40);
  COrv7CollisionBody* m = w->CreateFrameModelBody(pArea, matrices.data(), 0, 4, 1, true);
  // The segment ends at y = 0.5, above the plane, so the line alone misses. The end sphere of
  // radius 1 reaches down to -0.5 and makes the contact.
  COrv7CollisionBody* s = w->CreateSegmentBody(NewSeg(P(2, 10, 2), P(2, 0.5f, 2), 1.0f, COrv7CollisionSegment::kEndSphere),
                                               1, 1, 4, true);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(s, nullptr);
  w->Update();
  ASSERT_EQ(w->GetPairCount(), 1);
  EXPECT_EQ(w->GetPair(0)->uBucket, 4);
  ASSERT_EQ(s->uHitCount, 1);
  EXPECT_FLOAT_EQ(s->GetNearestHit()->point.y, 0.0f);
  // Measured to the contact point at y = 0, the distance is 10, slightly more than the segment's
  // own length of 9.5.
  EXPECT_FLOAT_EQ(s->GetNearestHit()->point.w, 10.0f);
}

TEST(CollisionWorldArena, TheArraysFitTheArena) {
  EXPECT_LE(COrv7CollisionWorld::ArenaBytesNeeded(), COrv7CollisionWorld::kArenaBytes);
}

// Many segments against many boxes take an index: the pairs and their order (box by box, each
// box's segments in record order, cut at the capacity) are those of testing every pair, for
// short and long segments, any masks and owners, boxes spanning many cells, values that are
// not finite and a capacity that cuts the list.
TEST(TestPairJobIndex, PairsAndTheirOrderAreThoseOfTestingEveryPair) {
  std::vector<SCollisionBroadRecord> segs(120), boxes(400);
  uint32_t x = 99;
  auto rnd = [&](float lo, float hi) {
    // The fixed start value repeats the same sequence in every run of a build, and unsigned
    // overflow wraps by definition. Shifting right by 8 leaves 24 bits, which a float holds
    // exactly, so the division gives a fraction below 1.
    x = x * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(x >> 8) / 16777216.0f;
  };
  for (size_t i = 0; i < segs.size(); ++i) {
    const Vector4 a = P(rnd(-1500, 1500), rnd(0, 500), rnd(-1500, 1500));
    // Every third segment is longer than 1000 and takes the segment test; the others stay on the
    // bounds test.
    const float l = i % 3 == 0 ? rnd(1001, 2500) : rnd(5, 900);
    const Vector4 d = P(rnd(-1, 1), rnd(-0.3f, 0.3f), rnd(-1, 1));
    const float n = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    Vector4 e = P(a.x + d.x / n * l, a.y + d.y / n * l, a.z + d.z / n * l);
    if (i == 7) e.x = NAN;
    if (i == 8) e = P(a.x + 90000.0f, a.y, a.z);  // covers too many cells
    SCollisionBroadRecord& r = segs[i];
    r.box.SetFromSegment(Seg(a, e));
    r.start = a;
    r.end = e;
    r.nLength = static_cast<int32_t>(l);
    // The extra bits on some segments and boxes give all outcomes of the mask test. A box of
    // category 32, for example, can only meet the segments whose index divides by 7.
    r.nCategory = 1 | (i % 5 == 0 ? 4 : 0);
    r.nMask = 16 | (i % 7 == 0 ? 32 : 0);
    r.uOwnerId = static_cast<uint32_t>(i % 11);
    r.pBody = reinterpret_cast<COrv7CollisionBody*>(&r);
  }
  for (size_t i = 0; i < boxes.size(); ++i) {
    // Box 3 covers the whole field of 1500 each way, so it spans many cells at once.
    const float h = i == 3 ? 5000.0f : rnd(2, 60);
    SCollisionBroadRecord& r = boxes[i];
    r.box = COrv7CollisionBounds{P(rnd(-1500, 1500), rnd(0, 500), rnd(-1500, 1500)), Vector4{h, h * 0.5f, h, 1}};
    if (i == 5) r.box.centre.z = INFINITY;
    r.nCategory = i % 9 == 0 ? 32 : 16;
    r.nMask = i % 4 == 0 ? 4 : 1;
    r.uOwnerId = static_cast<uint32_t>(i % 13);
    r.pBody = reinterpret_cast<COrv7CollisionBody*>(&r);
  }
  // Segment 8 runs 90 km along x from box 10 (too many cells to file: every box looks at it);
  // segment 9 ends 0.05 past a cell line and box 11 starts 0.01 past it.
  {
    const Vector4 a = boxes[10].box.centre, e = P(a.x + 90000.0f, a.y, a.z);
    segs[8].box.SetFromSegment(Seg(a, e));
    segs[8].start = a;
    segs[8].end = e;
    // The stored length decides which test runs. With 900, this 90 km segment is still compared by
    // its bounds.
    segs[8].nLength = 900;
    const Vector4 b = P(200, 100, 1000), f = P(256.05f, 100, 1000);
    segs[9].box.SetFromSegment(Seg(b, f));
    segs[9].start = b;
    segs[9].end = f;
    segs[9].nLength = 56;
    // 278.005 - 21.995 = 256.01, while the segment ends at 256.05: the two overlap by only 0.04,
    // just past the line at 256. Losing that cell to rounding would lose the pair.
    boxes[11].box = COrv7CollisionBounds{P(278.005f, 100, 1000), Vector4{21.995f, 10, 10, 1}};
  }
  auto pairs = [&](size_t s, size_t b) {
    return COrv7CollisionBounds::Overlaps(segs[s].box, boxes[b].box);
  };
  // Confirms that both hand-placed pairs really overlap, so the expected list contains them as
  // long as the capacity allows.
  ASSERT_TRUE(pairs(8, 10));
  ASSERT_TRUE(pairs(9, 11));
  for (const int32_t nCapacity : {1024, 37}) {
    std::vector<std::pair<const void*, const void*>> expected;
    // Boxes form the outer loop because order is part of the result: with a capacity of 37, a
    // different order would keep different pairs.
    for (const SCollisionBroadRecord& box : boxes)
      for (const SCollisionBroadRecord& seg : segs) {
        if ((box.nCategory & seg.nMask) == 0 || (box.nMask & seg.nCategory) == 0 || box.uOwnerId == seg.uOwnerId) continue;
        const bool bHit = seg.nLength <= 1000 ? COrv7CollisionBounds::Overlaps(seg.box, box.box)
                                              : COrv7TestPairJob::SegmentOverlapsBox(seg.start, seg.end, box.box.centre, box.box.extent);
        if (bHit && expected.size() < static_cast<size_t>(nCapacity)) expected.emplace_back(seg.pBody, box.pBody);
      }
    // Guards against a scene so sparse that the comparison would prove nothing.
    ASSERT_GT(expected.size(), 30u);
    COrv7TestPairJob job;
    job.pSegments = segs.data();
    job.nSegments = static_cast<int32_t>(segs.size());
    job.pBoxes = boxes.data();
    job.nBoxes = static_cast<int32_t>(boxes.size());
    job.nCapacity = nCapacity;
    job.Run();
    ASSERT_EQ(job.GetEntryCount(), static_cast<int32_t>(expected.size())) << nCapacity;
    for (size_t e = 0; e < expected.size(); ++e) {
      EXPECT_EQ(job.pOut[e].pA, expected[e].first) << e;
      EXPECT_EQ(job.pOut[e].pB, expected[e].second) << e;
    }
  }
}
