/*
 * Builds collision models as byte blocks, binds them and queries them with segments and spheres.
 * ModelBuilder lays out the header, parts and triangles, Finish hands out its bytes, and Bind
 * checks them and returns a usable model or null. Patches made through the builder after Finish
 * reach the same bytes, which lets tests spoil a block before binding it. The queries take the
 * model together with an array of matrices, here a single identity, and return the hit point with
 * the distance from the start in w.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "physics/collision/CollisionModel.h"
#include "physics/collision/CollisionWorld.h"
#include "CollisionFixtures.h"

using coltest::ModelBuilder;
using coltest::P;
using zylib::Vector4;

namespace {
constexpr uint8_t kOrientedBox = COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kHasObb |
                                 COrv7CollisionPart::kOriented;

// The clearance is passed without setting its flag; a test that wants it has to add kClearance to
// f as well.
COrv7CollisionSegment Seg(Vector4 s, Vector4 e, float r = 0.0f, uint8_t f = 0, float clearance = 0.0f) {
  COrv7CollisionSegment seg{};
  seg.start = s;
  seg.end = e;
  seg.radius = r;
  seg.flags = f;
  seg.clearance = clearance;
  return seg;
}

std::vector<uint8_t> SingleBoxModel() {
  ModelBuilder m("COLF", COrv7CollisionModel::kSingleBox, 1, 1);
  m.AddBoxPart(0, {0, 0, 0}, {1, 1, 1}, kOrientedBox);
  return m.Finish();
}

// Stores the same level square at y = 0 in one of two forms. The kPackets flag on the part has to
// agree with the form added, since it is what tells the two kinds of part apart.
std::vector<uint8_t> TriangleModel(bool bPackets) {
  ModelBuilder m("COLH", 0, 1, 1);
  const uint32_t p = m.AddBoxPart(0, {0, 0, 0}, {5, 1, 5},
                                  COrv7CollisionPart::kBoxQuery | (bPackets ? COrv7CollisionPart::kPackets : 0));
  if (bPackets)
    m.AddPackets(p, coltest::FlatSquare(0, 5));
  else
    m.AddIndexed(p, coltest::FlatSquare(0, 5));
  return m.Finish();
}
}  // namespace

TEST(CollisionModel, BindSetsKindFourOnlyForTheThreeMagics) {
  for (const char* magic : {"COLF", "COLG", "COLH", "COLX"}) {
    ModelBuilder m(magic, COrv7CollisionModel::kSingleBox, 1, 1);
    m.AddBoxPart(0, {0, 0, 0}, {1, 1, 1}, kOrientedBox);
    std::vector<uint8_t>& b = m.Finish();
    // Plants a wrong kind in the word at byte 52. A successful Bind must overwrite it with 4,
    // while a block with an unknown magic must keep the 7, which shows that Bind left it alone.
    m.Put32(52, 7);
    COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
    uint32_t uKind;
    std::memcpy(&uKind, &b[52], 4);
    if (std::string(magic) == "COLX") {
      EXPECT_EQ(pModel, nullptr);
      EXPECT_EQ(uKind, 7u);
    } else {
      ASSERT_NE(pModel, nullptr) << magic;
      EXPECT_EQ(uKind, 4u);
      EXPECT_FLOAT_EQ(pModel->GetBoundingRadius(), 1.0f);  // half extent 0 of part 0's box
      EXPECT_EQ(pModel->GetBoundingRadiusSq(), 1);
    }
  }
}

// Takes a block that binds, spoils one thing in it, and expects Bind to refuse it and both body
// creators to return null for it. Each case gets a fresh builder, so the damage doesn't add up.
TEST(CollisionModel, BadBlocksStayUnbound) {
  struct Case {
    const char* pszName;
    // The last argument is the size passed to Bind. Lowering it imitates a block that was cut
    // short while its own size word still names the full length.
    std::function<void(ModelBuilder&, std::vector<uint8_t>&, uint32_t&)> fnSpoil;
  };
  const Case kCases[] = {
      {"matrix index past the count", [](ModelBuilder& m, std::vector<uint8_t>&, uint32_t&) { m.Put16(18, 0); }},
      {"matrix count above 256", [](ModelBuilder& m, std::vector<uint8_t>&, uint32_t&) { m.Put16(18, 257); }},
      {"size word past the loaded size", [](ModelBuilder&, std::vector<uint8_t>&, uint32_t& n) { n -= 16; }},
      {"part past the end", [](ModelBuilder& m, std::vector<uint8_t>& b, uint32_t&) {
         // Leaves only 8 bytes between the start of the part and the end of the block, too few to
         // hold a part.
         m.Put32(80, static_cast<uint32_t>(b.size()) - 8);
       }},
      {"part table past the end", [](ModelBuilder& m, std::vector<uint8_t>&, uint32_t&) { m.Put16(16, 4000); }},
      {"corner past the vertices", [](ModelBuilder& m, std::vector<uint8_t>& b, uint32_t&) {
         // Finds the triangle block by counting back from the end: 16 bytes of header, 6 vertices
         // and 2 normals of 16 bytes each, and 2 triangles of 8 bytes, with 16 more bytes after
         // it. A change to the builder's layout or to FlatSquare has to be carried over here.
         const uint32_t blk = m.Bytes().size() - 16 - (16 + 16 * 6 + 16 * 2 + 8 * 2);
         (void)b;
         // Skips to the first triangle and sets its second corner. Vertices are numbered 0..5, so
         // 6 is the smallest bad value.
         m.Put16(blk + 16 + 16 * 6 + 16 * 2 + 2, 6);
       }},
      {"normal past the normals", [](ModelBuilder& m, std::vector<uint8_t>&, uint32_t&) {
         const uint32_t blk = m.Bytes().size() - 16 - (16 + 16 * 6 + 16 * 2 + 8 * 2);
         // The extra 8 bytes skip the first triangle and the 6 skip three 16-bit corners, which
         // leads to the second triangle's normal. With two normals, 2 is the first bad number.
         m.Put16(blk + 16 + 16 * 6 + 16 * 2 + 8 + 6, 2);
       }},
  };
  for (const Case& c : kCases) {
    // Proves that the unspoiled model binds, so a refusal below comes from the damage and not from
    // the model itself.
    std::vector<uint8_t> good = TriangleModel(false);
    ASSERT_NE(COrv7CollisionModel::Bind(good.data(), static_cast<uint32_t>(good.size())), nullptr);

    ModelBuilder m("COLH", 0, 1, 1);
    const uint32_t p = m.AddBoxPart(0, {0, 0, 0}, {5, 1, 5}, COrv7CollisionPart::kBoxQuery);
    m.AddIndexed(p, coltest::FlatSquare(0, 5));
    std::vector<uint8_t>& b = m.Finish();
    // 4 is the value that a successful Bind writes, so this block looks bound before it has been
    // checked. After the refusal IsBound must still say no.
    m.Put32(52, 4);  // a stale kind word in the data
    uint32_t uLoaded = static_cast<uint32_t>(b.size());
    c.fnSpoil(m, b, uLoaded);
    EXPECT_EQ(COrv7CollisionModel::Bind(b.data(), uLoaded), nullptr) << c.pszName;
    // Bind returned null, so the cast is the way to reach the refused block and hand it to the
    // world.
    const auto* pModel = reinterpret_cast<const COrv7CollisionModel*>(b.data());
    EXPECT_FALSE(pModel->IsBound()) << c.pszName;
    COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
    w->Init();
    const auto I = coltest::Identities(1);
    EXPECT_EQ(w->CreateModelBody(pModel, I.data(), 0, 8, 1, false, false), nullptr) << c.pszName;
    EXPECT_EQ(w->CreateFrameModelBody(pModel, I.data(), 0, 8, 1, true), nullptr) << c.pszName;
    w->Destroy();
  }
}

TEST(CollisionModel, ACloneBindsToItself) {
  std::vector<uint8_t> b = SingleBoxModel();
  COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(pModel, nullptr);
  COrv7CollisionModel* pClone = pModel->Clone();
  ASSERT_NE(pClone, nullptr);
  // The clone needs a Bind of its own. Its first box must then lie within the clone's bytes at the
  // same offset as in the source; a pointer still leading into the source would fail the range
  // checks.
  ASSERT_EQ(COrv7CollisionModel::Bind(pClone, pModel->GetSize()), pClone);
  const uint8_t* pBox = pClone->GetFirstBox();
  EXPECT_GE(pBox, pClone->Bytes());
  EXPECT_LT(pBox, pClone->Bytes() + pClone->GetSize());
  EXPECT_EQ(pBox - pClone->Bytes(), pModel->GetFirstBox() - pModel->Bytes());
  // The clone's memory is an array of bytes owned by the caller, so it is freed as one and not
  // through the model type.
  delete[] reinterpret_cast<uint8_t*>(pClone);
}

// Slot 0 of the three is left without a part, so lookups must cope with a gap as well as with a
// number past the end. The limit of 1.5 falls between the half extents 1 and 2: part 1 gets
// skipped and part 2 is marked large.
TEST(CollisionModel, PartLookups) {
  ModelBuilder m("COLG", COrv7CollisionModel::kBoxSet, 1, 3);
  m.AddBoxPart(1, {0, 0, 0}, {1, 1, 1}, COrv7CollisionPart::kBoxQuery);
  m.AddBoxPart(2, {0, 0, 0}, {2, 2, 2}, COrv7CollisionPart::kBoxQuery);
  std::vector<uint8_t>& b = m.Finish();
  COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(pModel, nullptr);
  EXPECT_EQ(pModel->GetPart(0xFFFF), nullptr);
  EXPECT_EQ(pModel->GetPart(0), nullptr);
  EXPECT_EQ(pModel->FindFirstPart(), 1);
  int32_t aParts[4];
  EXPECT_EQ(pModel->ListParts(aParts, 4), 2);
  pModel->MarkSmallParts(1.5f);
  EXPECT_TRUE(pModel->GetPart(1)->GetFlags() & COrv7CollisionPart::kSkipped);
  EXPECT_TRUE(pModel->GetPart(2)->GetFlags() & COrv7CollisionPart::kLarge);
  EXPECT_TRUE(pModel->GetFlags() & COrv7CollisionModel::kSmallMarked);
  pModel->KeepOnlyPart(2);
  EXPECT_EQ(pModel->FindFirstPart(), 2);
}

TEST(CollisionModel, SingleBoxReportsPartZeroAndTheEntryDistance) {
  std::vector<uint8_t> b = SingleBoxModel();
  const COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(pModel, nullptr);
  const auto I = coltest::Identities(1);
  Vector4 p, n;
  // Starts at a number that is no valid part, so the checks show that the query writes it on a hit
  // (0) and on a miss (-1).
  int32_t nPart = 9;
  ASSERT_EQ(IntersectSegmentModel(Seg(P(-5, 0, 0), P(5, 0, 0)), pModel, I.data(), &p, &n, &nPart, false), 1);
  EXPECT_EQ(nPart, 0);
  EXPECT_FLOAT_EQ(p.w, 4.0f);
  EXPECT_FLOAT_EQ(n.x, -1.0f);
  // From the centre the entry face at x = -1 lies 1 behind the start, so w is negative. Callers
  // can't take w as a distance travelled without allowing for this.
  ASSERT_EQ(IntersectSegmentModel(Seg(P(0, 0, 0), P(5, 0, 0)), pModel, I.data(), &p, &n, &nPart, false), 1);
  EXPECT_FLOAT_EQ(p.w, -1.0f);  // the start lies inside
  // 0.0005 is too short to give a direction, so the query misses even though the start is inside
  // the box.
  EXPECT_EQ(IntersectSegmentModel(Seg(P(0, 0, 0), P(0.0005f, 0, 0)), pModel, I.data(), &p, &n, &nPart, false), 0);
  EXPECT_EQ(nPart, -1);
}

TEST(CollisionModel, NonFiniteQueriesHitNothing) {
  const float fNan = std::numeric_limits<float>::quiet_NaN();
  const float fInf = std::numeric_limits<float>::infinity();
  for (bool bPackets : {true, false}) {
    std::vector<uint8_t> b = bPackets ? TriangleModel(true) : SingleBoxModel();
    const COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
    ASSERT_NE(pModel, nullptr);
    const auto I = coltest::Identities(1);
    // Bad values sit in the start, in two coordinates of the end, and in a lone z, so a check of
    // one end or one axis would not be enough.
    const COrv7CollisionSegment aSegs[] = {Seg(P(fNan, 10, 1), P(1, -10, 1)), Seg(P(1, 10, 1), P(1, -fInf, -fInf)),
                                           Seg(P(-5, 0, 0), P(5, 0, fNan))};
    for (const COrv7CollisionSegment& s : aSegs) {
      Vector4 p{}, n{};
      int32_t nPart = 7;
      EXPECT_EQ(IntersectSegmentModel(s, pModel, I.data(), &p, &n, &nPart, false), 0) << bPackets;
      EXPECT_EQ(nPart, -1);
      EXPECT_EQ(ContactSegmentModel(s, pModel, I.data(), &p, &n), 0) << bPackets;
      COrv7CollisionSegment sphere = s;
      sphere.radius = 1.0f;
      EXPECT_EQ(IntersectSphereModel(sphere, pModel, I.data(), &p, &n, &nPart), 0) << bPackets;
      EXPECT_EQ(IntersectSweptSphereModel(sphere, pModel, I.data(), &p, &n, &nPart), 0) << bPackets;
    }
  }
}

// Both boxes turn a face at x = -1 to the shot, so neither is nearer. Only z tells which part won:
// it would be 0 for the first, while x is -7.5 for both.
TEST(CollisionModel, BoxSetContactTiesGoToTheLaterPart) {
  ModelBuilder m("COLG", COrv7CollisionModel::kBoxSet, 1, 2);
  m.AddBoxPart(0, {0, 0, 0}, {1, 1, 1}, COrv7CollisionPart::kBoxQuery, 0, 3);
  m.AddBoxPart(1, {0, 0, 0.5f}, {1, 1, 1}, COrv7CollisionPart::kBoxQuery, 0, 3);
  std::vector<uint8_t>& b = m.Finish();
  const COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(pModel, nullptr);
  const auto I = coltest::Identities(1);
  Vector4 p, n;
  ASSERT_EQ(ContactSegmentModel(Seg(P(-5, 0, 0), P(5, 0, 0)), pModel, I.data(), &p, &n), 1);
  // point = start - (centre - start) / 2 with the later part's centre (0, 0, 0.5)
  EXPECT_FLOAT_EQ(p.x, -7.5f);
  EXPECT_FLOAT_EQ(p.z, -0.25f);
}

TEST(CollisionModel, BackFacesNeverHit) {
  for (bool bPackets : {true, false}) {
    std::vector<uint8_t> b = TriangleModel(bPackets);
    const COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
    ASSERT_NE(pModel, nullptr);
    const auto I = coltest::Identities(1);
    Vector4 p, n;
    int32_t nPart;
    // Packets go through the intersect query and indexed triangles through the contact query, so
    // each storage form is tested by a query that reads it.
    const auto Query = [&](const COrv7CollisionSegment& s) {
      return bPackets ? IntersectSegmentModel(s, pModel, I.data(), &p, &n, &nPart, false)
                      : ContactSegmentModel(s, pModel, I.data(), &p, &n);
    };
    ASSERT_EQ(Query(Seg(P(1, 10, 1), P(1, -10, 1))), 1) << bPackets;
    EXPECT_FLOAT_EQ(p.y, 0.0f);
    EXPECT_FLOAT_EQ(p.w, 10.0f);
    EXPECT_FLOAT_EQ(n.y, 1.0f);
    EXPECT_EQ(Query(Seg(P(1, -10, 1), P(1, 10, 1))), 0) << bPackets;
  }
}

TEST(CollisionModel, ClearanceKeepsTheFartherCountedContact) {
  ModelBuilder m("COLH", 0, 1, 1);
  // Half extents of 10 keep both squares, at y = 0 and y = 3.5, inside the part's box; a square
  // outside it could be culled before its triangles are tested.
  const uint32_t p = m.AddBoxPart(0, {0, 0, 0}, {10, 10, 10},
                                  COrv7CollisionPart::kBoxQuery | COrv7CollisionPart::kPackets);
  std::vector<coltest::Tri> tris = coltest::FlatSquare(0, 5);
  for (const auto& t : coltest::FlatSquare(3.5f, 5)) tris.push_back(t);
  m.AddPackets(p, tris);
  std::vector<uint8_t>& b = m.Finish();
  const COrv7CollisionModel* pModel = COrv7CollisionModel::Bind(b.data(), static_cast<uint32_t>(b.size()));
  ASSERT_NE(pModel, nullptr);
  const auto I = coltest::Identities(1);
  Vector4 q, n;
  int32_t nPart;
  const uint8_t f = COrv7CollisionSegment::kEndSphere;
  // The sphere ends at y = 1 with radius 3. It reaches the lower square at distance 1 and the
  // upper one at 2.5, so both touch and the choice between them is what is tested.
  ASSERT_EQ(IntersectSphereModel(Seg(P(0, 10, 0), P(0, 1, 0), 3, f), pModel, I.data(), &q, &n, &nPart), 1);
  EXPECT_FLOAT_EQ(q.y, 0.0f);  // without clearance the nearest
  ASSERT_EQ(IntersectSphereModel(Seg(P(0, 10, 0), P(0, 1, 0), 3, f | COrv7CollisionSegment::kClearance, 0.5f), pModel,
                                 I.data(), &q, &n, &nPart),
            1);
  // Clearance turns the choice round to the upper square. Its w is measured from the start of the
  // segment: 10 - 3.5 = 6.5.
  EXPECT_FLOAT_EQ(q.y, 3.5f);
  EXPECT_FLOAT_EQ(q.w, 6.5f);
  EXPECT_EQ(nPart, 0);
}
