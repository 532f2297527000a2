/*
 * Checks terrain ground at two levels: single blocks filled by hand, and the global field that
 * Build fills from a table of block numbers and a list of heights. The fixture and two plain tests
 * fill that same global object, so each of them releases it at its end, and the fixture also
 * clears the area lookup. A ground query answers from the area lookup once that reports an area,
 * and from the field while no lookup is set. Segment results are compared with distances worked
 * out by hand and, for random shots, with a slow search over the triangles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "CollisionFixtures.h"
#include "physics/collision/CollisionHeightField.h"
#include "physics/collision/CollisionModel.h"

using coltest::P;
using zylib::Vector4;

namespace {
// 65 x 65 samples bound 64 x 64 cells. At 4 x 4 cells to a block that makes 16 x 16 = 256 blocks,
// the count GetBlockCount has to report for one such set.
constexpr uint32_t kBlockFloats = 65 * 65;

// Gives a flat block at height 0, as the braces zero the samples. It spans 256 / 64 = 4 cells,
// hence 5 x 5 samples. Tests that read the range or shoot a segment call UpdateRange after writing
// their last sample.
COrv7CollisionHeightBlock Block() {
  COrv7CollisionHeightBlock b{};
  b.fBlockSize = 256.0f;
  b.fCellSize = 64.0f;
  b.fHalfWorld = 32768.0f;
  return b;
}

COrv7CollisionSegment Seg(Vector4 s, Vector4 e, float r = 0.0f, uint8_t f = 0) {
  COrv7CollisionSegment seg{};
  seg.start = s;
  seg.end = e;
  seg.radius = r;
  seg.flags = f;
  return seg;
}

// Height block 0: columns 0..3 at 100, the rest at -100. Every terrain block uses it.
struct CollisionFieldTest : ::testing::Test {
  std::vector<uint8_t> table = std::vector<uint8_t>(256, 0);
  std::vector<float> heights = std::vector<float>(kBlockFloats, -100.0f);
  void SetUp() override {
    // Columns 0..3 lie at x = 0, 64, 128 and 192, so the ground is level at 100 up to 192, falls
    // to -100 at 256 and stays there for the rest of the 4096 units.
    for (int j = 0; j < 65; ++j)
      for (int i = 0; i < 4; ++i) heights[j * 65 + i] = 100.0f;
    COrv7CollisionHeightField::GetGlobal().Build(table.data(), heights.data(),
                                                 static_cast<uint32_t>(heights.size() * 4), 1);
  }
  // Runs after a test that has already released the field too, so a second Release has to be
  // harmless. A lookup left set would answer the ground queries of later tests in place of the
  // field.
  void TearDown() override {
    COrv7CollisionHeightField::GetGlobal().Release();
    SetCollisionAreaLookup(nullptr);
  }
};

const COrv7CollisionModel* s_pAreaModel = nullptr;
// Ignores the position, so an area lies under any point. The returned 0 counts as an area found:
// with a null model the ground then reads 0 and not the field's 100.
int32_t AreaUnderEverything(float, float, float, SCollisionGroundArea* pOut) {
  pOut->matrix.SetIdentity();
  pOut->pModel = s_pAreaModel;
  return 0;
}
}  // namespace

// A sample of 9990 counts as missing. The height at x = 32 is therefore (0 + 8) / 2 = 4, and the
// plane rises by 8 / 64 = 0.125, which keeps |plane.x| near 0.124. Taken raw, the same cell would
// be almost a vertical wall.
TEST(CollisionHeightBlock, NoDataSamplesReadZeroInHeightAtButRawInTheRange) {
  COrv7CollisionHeightBlock b = Block();
  b.afHeight[0][0] = 9990.0f;
  b.afHeight[0][1] = 8.0f;
  b.UpdateRange();
  EXPECT_FLOAT_EQ(b.fMax, 9990.0f);
  EXPECT_FLOAT_EQ(b.HeightAt(P(0, 0, 0)), 0.0f);
  EXPECT_FLOAT_EQ(b.HeightAt(P(32, 0, 0)), 4.0f);  // halfway to the 8
  Vector4 plane;
  b.PlaneAt(P(1, 0, 1), &plane);
  EXPECT_GT(plane.y, 0.0f);  // the no-data sample counts as 0: a gentle slope, not a wall
  EXPECT_LT(std::fabs(plane.x), 0.2f);
}

// The ground is level at 0. The last case misses although a radius of 2 around y = 1 would reach
// it, because both end points are above the maximum.
TEST(CollisionHeightBlock, SegmentTestIsOneSidedWithoutARadius) {
  COrv7CollisionHeightBlock b = Block();
  b.UpdateRange();
  Vector4 p, n;
  // Block (128, 128) has its corner at the world origin.
  EXPECT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(10, 5, 10), P(10, -5, 10)), &p, &n, 0), 1);
  EXPECT_FLOAT_EQ(p.w, 5.0f);
  EXPECT_FLOAT_EQ(n.y, 1.0f);
  EXPECT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(10, -5, 10), P(10, 5, 10)), &p, &n, 0), 0);
  // With a radius the end sphere touches from below as well.
  EXPECT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(10, -5, 10), P(10, -1, 10)), &p, &n, 2), 1);
  // Both ends above the block's maximum.
  EXPECT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(10, 5, 10), P(10, 1, 10)), &p, &n, 2), 0);
}

// The query points have y = 0, below the ground at 100, and still get that ground: only x and z
// choose the answer.
TEST_F(CollisionFieldTest, GroundHeightFromTheField) {
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, 10)), 100.0f);
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(300, 0, 10)), -100.0f);
  Vector4 plane;
  ASSERT_EQ(QueryGroundPlaneAt(P(10, 0, 10), &plane), 1);
  EXPECT_FLOAT_EQ(plane.y, 1.0f);
  EXPECT_FLOAT_EQ(plane.w, 100.0f);
  COrv7CollisionHeightField::GetGlobal().Release();
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, 10)), kCollisionNoGround);
  EXPECT_EQ(QueryGroundPlaneAt(P(10, 0, 10), &plane), 0);
}

TEST_F(CollisionFieldTest, AnAreaWhoseModelMissesHasGroundZero) {
  coltest::ModelBuilder m("COLF", COrv7CollisionModel::kSingleBox, 1, 1);
  const uint32_t uPart = m.AddBoxPart(0, {5000, 0, 5000}, {1, 1, 1},
               COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kHasObb | COrv7CollisionPart::kOriented);
  // A reference to the builder's own bytes, which the bound model lies in. The builder must
  // therefore outlive each use of s_pAreaModel, and later PutF calls change the model in place
  // without another Bind.
  std::vector<uint8_t>& b = m.Finish();
  s_pAreaModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(s_pAreaModel, nullptr);
  SetCollisionAreaLookup(&AreaUnderEverything);
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, 10)), 0.0f);
  // The box moved under the point: its top face.
  for (uint32_t at : {uPart + 32, uPart + 40, uPart + 64, uPart + 72}) m.PutF(at, 10.0f);
  // The four patched words held the 5000s of the box centre. With x and z now 10, centre height 0
  // and half height 1, the top is at 1.
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, 10)), 1.0f);
  s_pAreaModel = nullptr;  // an area without a model
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, 10)), 0.0f);
  Vector4 plane{9, 9, 9, 9};
  EXPECT_EQ(QueryGroundPlaneAt(P(10, 0, 10), &plane), 0);
  EXPECT_FLOAT_EQ(plane.x, 9.0f);  // untouched
}

TEST(CollisionHeightField, NumbersPastTheItemReadNoGround) {
  std::vector<uint8_t> table(256, 0);
  // A row of the table has 16 entries of 4096 units each, so entry 128 starts row 8, at z = 8 *
  // 4096 - 32768 = 0.
  for (int t = 128; t < 256; ++t) table[t] = 3;  // z >= 0 uses a height block the item lacks
  std::vector<float> heights(kBlockFloats, 7.0f);
  COrv7CollisionHeightField& f = COrv7CollisionHeightField::GetGlobal();
  f.Build(table.data(), heights.data(), static_cast<uint32_t>(heights.size() * 4), 1);
  EXPECT_EQ(f.GetBlockCount(), 256u);
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, -10)), 7.0f);
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(10, 0, 10)), kCollisionNoGround);
  EXPECT_EQ(f.GetBlock(0xFFFFFFu), nullptr);
  EXPECT_EQ(f.GetBlock(3 * 256), nullptr);
  EXPECT_FLOAT_EQ(f.GetMaxHeight(), 7.0f);
  // Off the world entirely, and not comparable.
  EXPECT_FLOAT_EQ(GetGroundHeightAt(P(std::numeric_limits<float>::quiet_NaN(), 0, -10)), 7.0f);
  // This is a plain TEST without the fixture's TearDown, so it has to empty the global field
  // itself.
  f.Release();
}

TEST_F(CollisionFieldTest, CollectBlocksListsColumnsAndStopsAtTheCap) {
  const COrv7CollisionHeightField& f = COrv7CollisionHeightField::GetGlobal();
  SCollisionBlockCoord a[40];
  int32_t n;
  // The segment covers 40 columns and 2 rows, 80 blocks in all, so the cap of 31 cuts the list.
  // Both rows of a column come before the next column, which puts entry 30 in column 128 + 30 / 2
  // = 143.
  f.CollectBlocks(Seg(P(10, 0, 10), P(10 + 256 * 39, 0, 10 + 256)), 31, a, &n);
  ASSERT_EQ(n, 31);
  EXPECT_EQ(a[0].bx, 128);
  EXPECT_EQ(a[0].bz, 128);
  EXPECT_EQ(a[1].bx, 128);
  EXPECT_EQ(a[1].bz, 129);
  EXPECT_EQ(a[30].bx, 143);
  f.CollectBlocks(Seg(P(std::numeric_limits<float>::quiet_NaN(), 0, 0), P(0, 0, 0)), 31, a, &n);
  EXPECT_EQ(n, 0);
  f.CollectBlocks(Seg(P(-32768 - 10, 0, 0), P(-32768 - 10, 5, 0)), 31, a, &n);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(a[0].bx, -1);  // the remainder keeps the sign
}

// The first shot falls 400 over 390 units of x. It meets 100 after a quarter of the way, at x =
// 107.5, and would meet -100 at x = 302.5 in the next block, so keeping the last hit would fail.
TEST_F(CollisionFieldTest, TheNearestBlockHitWins) {
  Vector4 p, n;
  // Down through the 100 level over block 128, then through the -100 level over block 129.
  ASSERT_EQ(IntersectSegmentHeightField(Seg(P(10, 200, 10), P(400, -200, 10)), &p, &n), 1);
  EXPECT_FLOAT_EQ(p.y, 100.0f);
  EXPECT_LT(p.x, 256.0f);
  EXPECT_EQ(IntersectSegmentHeightField(Seg(P(10, 300, 10), P(400, 200, 10)), &p, &n), 0);  // above all
}

namespace {
// Every triangle of every block under the segment's x-z box, the nearest hit along it kept.
bool NearestHitByBruteForce(const COrv7CollisionHeightField& f, const COrv7CollisionSegment& s, float* pDist) {
  const float B = f.GetBlockSize(), H = f.GetHalfWorld();
  // One spare block on either side covers segments that run along a block border.
  const auto Lo = [&](float a, float b) { return static_cast<int32_t>(std::floor((std::min(a, b) + H) / B)) - 1; };
  const auto Hi = [&](float a, float b) { return static_cast<int32_t>(std::floor((std::max(a, b) + H) / B)) + 1; };
  bool bHit = false;
  for (int32_t bz = Lo(s.start.z, s.end.z); bz <= Hi(s.start.z, s.end.z); ++bz)
    for (int32_t bx = Lo(s.start.x, s.end.x); bx <= Hi(s.start.x, s.end.x); ++bx) {
      const COrv7CollisionHeightBlock* b = f.GetBlock(f.BlockIndex(bx, bz));
      if (!b) continue;
      const float cx = bx * B - H, cz = bz * B - H, c = b->fCellSize;
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const Vector4 p00 = P(cx + i * c, b->afHeight[j][i], cz + j * c);
          const Vector4 p10 = P(cx + (i + 1) * c, b->afHeight[j][i + 1], cz + j * c);
          const Vector4 p01 = P(cx + i * c, b->afHeight[j + 1][i], cz + (j + 1) * c);
          const Vector4 p11 = P(cx + (i + 1) * c, b->afHeight[j + 1][i + 1], cz + (j + 1) * c);
          // Both triangles are wound to face up, as the triangle test is one-sided. The cell is
          // split from p10 to p01; the other diagonal would give a different surface on rough
          // ground.
          const Vector4 tris[2][3] = {{p00, p01, p10}, {p10, p01, p11}};
          for (const auto& t : tris) {
            Vector4 q;
            if (!IntersectSegmentTriangle(s.start, s.end, t[0], t[1], t[2], &q)) continue;
            const float d = std::sqrt((q.x - s.start.x) * (q.x - s.start.x) + (q.y - s.start.y) * (q.y - s.start.y) +
                                      (q.z - s.start.z) * (q.z - s.start.z));
            if (!bHit || d < *pDist) *pDist = d;
            bHit = true;
          }
        }
    }
  return bHit;
}
}  // namespace

TEST(CollisionHeightBlock, TheNearestRidgeInsideOneBlockIsHit) {
  // Ridges along z at x = 64 and x = 192 of block (128, 128), whose corner is the world origin.
  COrv7CollisionHeightBlock b = Block();
  // The cell from x = 192 to 256 falls from 100 to 0, so it is at 60 where x = 192 + 0.4 * 64 =
  // 217.6. That is 248.5 - 217.6 = 30.9 from the start.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) b.afHeight[j][i] = (i == 1 || i == 3) ? 100.0f : 0.0f;
  b.UpdateRange();
  // A low shot towards -x: it meets the near ridge's face at x = 217.6 first (the far one's at 102.4).
  Vector4 p, n;
  ASSERT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(248.5f, 60, 100), P(-20, 60, 100)),
                                                        &p, &n, 0.0f),
            1);
  EXPECT_NEAR(p.x, 217.6f, 1e-3f);
  EXPECT_NEAR(p.w, 30.9f, 1e-3f);
  EXPECT_GT(n.x, 0.0f);  // the face turned towards the shot
}

TEST(CollisionHeightField, RandomShotsOverRoughGroundMeetTheFirstGround) {
  std::vector<uint8_t> table(256);
  std::vector<float> heights(2 * kBlockFloats);
  uint32_t seed = 12345;
  const auto Next = [&] {
    // Unsigned overflow wraps, and the fixed seed makes the sequence repeat. The upper 24 bits fit
    // a float exactly, so the result stays below 1.
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (uint8_t& t : table) t = Next() < 0.5f ? 0 : 1;
  for (float& h : heights) h = 300.0f * Next();
  COrv7CollisionHeightField& f = COrv7CollisionHeightField::GetGlobal();
  f.Build(table.data(), heights.data(), static_cast<uint32_t>(heights.size() * 4), 1);
  int32_t nHits = 0;
  for (int k = 0; k < 1000; ++k) {
    // Starts are at 320 or higher while the ground stays below 300, so no shot begins under the
    // surface.
    const Vector4 a = P(-1000.0f + 2000.0f * Next(), 320.0f + 200.0f * Next(), -1000.0f + 2000.0f * Next());
    const Vector4 e = P(a.x - 300.0f + 600.0f * Next(), -20.0f + 300.0f * Next(), a.z - 300.0f + 600.0f * Next());
    const COrv7CollisionSegment s = Seg(a, e);
    float fRef = 0.0f;
    const bool bRef = NearestHitByBruteForce(f, s, &fRef);
    Vector4 p, nrm;
    ASSERT_EQ(IntersectSegmentHeightField(s, &p, &nrm), bRef ? 1 : 0) << k;
    if (!bRef) continue;
    ++nHits;
    EXPECT_NEAR(p.w, fRef, 1e-3f) << k;
  }
  // Guards against a run in which both searches agree merely because hardly a shot meets the
  // ground.
  EXPECT_GT(nHits, 500);
  f.Release();
}

TEST(CollisionHeightBlock, ANonFiniteSegmentHitsNothing) {
  COrv7CollisionHeightBlock b = Block();
  b.UpdateRange();
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  Vector4 p, n;
  // With finite numbers these shots would cross the level ground at 0, so the bad coordinate alone
  // must cause the miss.
  for (const float f : {fNan, fInf, -fInf}) {
    EXPECT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(f, 60, 100), P(10, -60, 100)), &p, &n, 0.0f), 0) << f;
    EXPECT_EQ(COrv7CollisionHeightBlock::IntersectSegment(&b, 128, 128, Seg(P(10, 60, 100), P(10, -60, f)), &p, &n, 0.0f), 0) << f;
  }
}
