// The checked Qxd20 geometry readers on a small image built here.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/object/ModelGeometryFixture.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "game/object/core/ModelGeometry.h"

using ORV::COrv7ModelGeometry;
using zylib::Matrix44;
using zylib::Vector4;

namespace {

Matrix44 Identity() {
  Matrix44 m;
  m.SetIdentity();
  return m;
}

TEST(ModelGeometry, MagicAndVersionDecide) {
  struct Case {
    const char* pszMagic;
    uint8_t uMajor, uMinor;
    bool bOpen;
  } const kCases[] = {{"QDXR", 2, 0, true}, {"QDP3", 2, 0, true}, {"QDXR", 2, 1, false},
                      {"QDXR", 1, 0, false}, {"QXP3", 2, 0, false}, {"GIDX", 2, 0, false}};
  for (const Case& c : kCases) {
    std::vector<uint8_t> b = geomfixture::Quad(c.pszMagic);
    b[8] = c.uMajor;
    b[9] = c.uMinor;
    COrv7ModelGeometry g;
    EXPECT_EQ(g.Open(b.data(), b.size()), c.bOpen) << c.pszMagic << int(c.uMajor) << int(c.uMinor);
  }
  // Behind a GIDX block.
  std::vector<uint8_t> wrapped(16, 0);
  std::memcpy(wrapped.data(), "GIDX", 4);
  const std::vector<uint8_t> q = geomfixture::Quad();
  wrapped.insert(wrapped.end(), q.begin(), q.end());
  COrv7ModelGeometry g;
  EXPECT_TRUE(g.Open(wrapped.data(), wrapped.size()));
  EXPECT_EQ(g.GetGroupCount(), 1);
}

TEST(ModelGeometry, HeadersThatDoNotFitAreRefused) {
  struct Case {
    size_t nAt;
    uint32_t uValue;
    int nBytes;
  } const kCases[] = {{4, geomfixture::kTotal + 1, 4}, {4, 47, 4}, {16, 200, 4}, {24, 0xFFFFFFF0u, 4}, {10, 3, 2}};
  for (const Case& c : kCases) {
    std::vector<uint8_t> b = geomfixture::Quad();
    if (c.nBytes == 4) geomfixture::Put32(b, c.nAt, c.uValue);
    else geomfixture::Put16(b, c.nAt, static_cast<uint16_t>(c.uValue));
    COrv7ModelGeometry g;
    EXPECT_FALSE(g.Open(b.data(), b.size())) << c.nAt;
  }
  const std::vector<uint8_t> b = geomfixture::Quad();
  COrv7ModelGeometry g;
  EXPECT_FALSE(g.Open(b.data(), b.size() - 1));  // the total size is beyond the bytes
  EXPECT_FALSE(g.Open(b.data(), 47));
}

TEST(ModelGeometry, SegmentHitsTheNearestTriangleInWorldSpace) {
  const std::vector<uint8_t> b = geomfixture::Quad();
  COrv7ModelGeometry g;
  ASSERT_TRUE(g.Open(b.data(), b.size()));
  Matrix44 bone = Identity();
  bone.row[3] = {100, 0, 0, 1};
  float t = 0;
  Vector4 hit, n;
  ASSERT_TRUE(g.IntersectSegment(&bone, 1, -1, {108, 5, 8, 1}, {108, -5, 8, 1}, &t, &hit, &n));
  EXPECT_FLOAT_EQ(t, 0.5f);
  EXPECT_FLOAT_EQ(hit.x, 108.0f);
  EXPECT_FLOAT_EQ(hit.z, 8.0f);
  EXPECT_FLOAT_EQ(n.y, -1.0f);  // the second triangle's winding is reversed, so both face -y
  ASSERT_TRUE(g.IntersectSegment(&bone, 1, 0, {102, 5, 2, 1}, {102, -5, 2, 1}, &t, &hit, &n));
  EXPECT_FLOAT_EQ(n.y, -1.0f);
  EXPECT_FALSE(g.IntersectSegment(&bone, 1, -1, {8, 5, 8, 1}, {8, -5, 8, 1}, &t, &hit, &n));  // beside the model
  EXPECT_FALSE(g.IntersectSegment(&bone, 1, 1, {108, 5, 8, 1}, {108, -5, 8, 1}, &t, &hit, &n));  // no group 1
  EXPECT_FALSE(g.IntersectSegment(&bone, 0, -1, {108, 5, 8, 1}, {108, -5, 8, 1}, &t, &hit, &n));  // no matrices
}

TEST(ModelGeometry, BoundsAndSphereOfRigidGroups) {
  std::vector<uint8_t> b = geomfixture::Quad();
  COrv7ModelGeometry g;
  ASSERT_TRUE(g.Open(b.data(), b.size()));
  const Matrix44 bone = Identity();
  float box[6] = {1e30f, 1e30f, 1e30f, -1e30f, -1e30f, -1e30f};
  ASSERT_TRUE(g.GetBounds(&bone, 1, box));
  EXPECT_EQ(box[0], 0.0f);
  EXPECT_EQ(box[3], 10.0f);
  EXPECT_EQ(box[5], 10.0f);
  Vector4 c;
  float r = 0;
  ASSERT_TRUE(g.GetGroupSphere(0, &c, &r));
  EXPECT_EQ(c.x, 5.0f);
  EXPECT_EQ(r, 8.0f);
  EXPECT_FALSE(g.GetGroupSphere(1, &c, &r));

  geomfixture::Put16(b, geomfixture::kGroupAt + 38, COrv7ModelGeometry::kGroupSkinned);
  ASSERT_TRUE(g.Open(b.data(), b.size()));
  EXPECT_FALSE(g.GetGroupSphere(0, &c, &r));
  float t;
  Vector4 hit, n;
  EXPECT_FALSE(g.IntersectSegment(&bone, 1, -1, {8, 5, 8, 1}, {8, -5, 8, 1}, &t, &hit, &n));
}

// Offsets and counts outside their sections skip the submesh; bad indices skip their triangle.
TEST(ModelGeometry, OutOfRangeOffsetsAreNotRead) {
  struct Case {
    size_t nAt;
    uint32_t uValue;
    int nBytes;
  } const kCases[] = {
      {geomfixture::kSubmeshAt + 0, 4, 4},       // indices run past the index section
      {geomfixture::kSubmeshAt + 4, 16, 4},      // vertices run past the vertex section
      {geomfixture::kSubmeshAt + 12, 5, 2},      // five vertices do not fit
      {geomfixture::kSubmeshAt + 32, 5, 2},      // five indices do not fit
      {geomfixture::kSubmeshAt + 14, 1, 1},      // a layout whose positions cannot be read
      {geomfixture::kGroupAt + 44, 100, 4},      // submesh record beyond the descriptor block
      {geomfixture::kGroupAt + 44, 0xFFFFFFF0u, 4},
      {geomfixture::kGroupAt + 42, 2, 2},        // a second submesh record that is not there
      {10, 2, 2},                                // a second group record over the submesh record
  };
  const Matrix44 bone = Identity();
  for (const Case& c : kCases) {
    std::vector<uint8_t> b = geomfixture::Quad();
    if (c.nBytes == 4) geomfixture::Put32(b, c.nAt, c.uValue);
    else if (c.nBytes == 2) geomfixture::Put16(b, c.nAt, static_cast<uint16_t>(c.uValue));
    else b[c.nAt] = static_cast<uint8_t>(c.uValue);
    COrv7ModelGeometry g;
    ASSERT_TRUE(g.Open(b.data(), b.size()));
    float t;
    Vector4 hit, n;
    const bool bSecondSubmesh = c.nAt == geomfixture::kGroupAt + 42;
    EXPECT_EQ(g.IntersectSegment(&bone, 1, -1, {8, 5, 8, 1}, {8, -5, 8, 1}, &t, &hit, &n), bSecondSubmesh) << c.nAt;
  }
  std::vector<uint8_t> b = geomfixture::Quad();
  geomfixture::Put16(b, geomfixture::kIndexAt + 6, 9);  // the fourth index is beyond the vertices
  COrv7ModelGeometry g;
  ASSERT_TRUE(g.Open(b.data(), b.size()));
  float t;
  Vector4 hit, n;
  EXPECT_FALSE(g.IntersectSegment(&bone, 1, -1, {8, 5, 8, 1}, {8, -5, 8, 1}, &t, &hit, &n));
  EXPECT_TRUE(g.IntersectSegment(&bone, 1, -1, {2, 5, 2, 1}, {2, -5, 2, 1}, &t, &hit, &n));
}

}  // namespace
