/*
 * Checks the four collision queries of the player helicopter: aim, body, probe and raised body.
 * RequestAim issues the first and RequestBody the other three through the intersect manager, and
 * the hit methods then answer from the kept requests. The tests read a request's fields directly
 * or write a hit into it, and cover the case of a refused request, which is kept as null.
 */
#include <gtest/gtest.h>

#include "CollisionScene.h"

#include <cmath>
#include <limits>

#include "game/object/core/IntersectManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjPlayerHeliCollision.h"
#include "physics/CollisionWorld.h"

namespace {

using namespace ORV;

class HeliCollisionTest : public ::testing::Test {
protected:
  void SetUp() override {
    manager.AllocatePool();
    manager.ClearRequests();
    COrv7IntersectManager::SetInstance(&manager);
    heli.m_nObjId = 12;
    heli.m_current.m_mtxRotation.SetIdentity();
    heli.m_current.m_vPosition = {0.0f, 100.0f, 0.0f, 1.0f};
    heli.m_next.Assign(heli.m_current);
    // The next position is 2 ahead of the current one, so a test can tell which of the two a query
    // was built from.
    heli.m_next.m_vPosition.z = 2.0f;
    // The part is given the addresses of heli and sizes, so both are declared before it and
    // outlive it.
    part.Bind(&heli, &sizes);
  }
  void TearDown() override {
    manager.ClearRequests();
    COrv7IntersectManager::SetInstance(nullptr);
  }
  objtest::CollisionScene scene;
  COrv7IntersectManager manager;
  COrv7ObjBase heli;
  SHeliCollisionSizes sizes = {4.5f, 3.0f, 20.0f, 2.0f};
  COrv7ObjPlayerHeli_Collision part;
};

TEST_F(HeliCollisionTest, TheFourQueriesCarryTheirFlagsAndSizes) {
  // The eye is 3 above and 4 behind the helicopter at (0, 100, 0), which makes the distance 5 and
  // the start of the aim z = -4 + 5 = 1.
  part.RequestAim({0.0f, 103.0f, -4.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
  part.RequestBody();
  ASSERT_NE(part.m_pAim, nullptr);
  ASSERT_NE(part.m_pBody, nullptr);
  ASSERT_NE(part.m_pProbe, nullptr);
  ASSERT_NE(part.m_pRaisedBody, nullptr);
  EXPECT_EQ(part.m_pAim->m_pQuery->uMask, COrv7IntersectManager::FilterBits(515));
  EXPECT_EQ(part.m_pBody->m_pQuery->uMask, COrv7IntersectManager::FilterBits(8));
  EXPECT_EQ(part.m_pProbe->m_pQuery->uMask, COrv7IntersectManager::FilterBits(2));
  // The eye is 5 from the helicopter: the aim starts 5 ahead of it and runs 300 on.
  EXPECT_FLOAT_EQ(part.m_pAim->m_vStart.z, 1.0f);
  EXPECT_FLOAT_EQ(part.m_pAim->m_vEnd.z, 301.0f);
  EXPECT_EQ(part.m_pBody->m_fRadius, 4.5f);
  // The second body size, 3, is handed over negated.
  EXPECT_EQ(part.m_pBody->m_fSecondValue, -3.0f);
  // The probe reaches back 20 from the next position: 2 - 20 = -18.
  EXPECT_FLOAT_EQ(part.m_pProbe->m_vEnd.z, 2.0f - 20.0f);
  EXPECT_EQ(part.m_pProbe->m_fRadius, 2.0f);
  // The raised body keeps one height, half a unit above the helicopter, at both ends.
  EXPECT_FLOAT_EQ(part.m_pRaisedBody->m_vStart.y, 100.5f);
  EXPECT_FLOAT_EQ(part.m_pRaisedBody->m_vEnd.y, 100.5f);
  part.FetchResults();
}

TEST_F(HeliCollisionTest, ARejectedQueryIsNullAndCountsAsNoHit) {
  heli.m_next.m_vPosition = heli.m_current.m_vPosition;  // zero-length probe still moves
  // One NaN coordinate is enough to have the queries that use the current position refused.
  heli.m_current.m_vPosition.x = std::numeric_limits<float>::quiet_NaN();
  sizes.fProbeRadius = 0.0f;
  part.RequestBody();
  EXPECT_EQ(part.m_pBody, nullptr);
  EXPECT_EQ(part.m_pRaisedBody, nullptr);
  part.FetchResults();
  EXPECT_FALSE(part.IsBodyHit());
  EXPECT_FALSE(part.IsRaisedBodyHit());
  EXPECT_FALSE(part.IsAimHit());
  // A full pool refuses everything.
  for (int i = 0; i < COrv7IntersectManager::kPoolSize; ++i) manager.RequestMarker({0, 0, 0, 1}, 1.0f, 1, false);
  // The coordinate is made finite again, so it cannot be the cause of the refusals that follow.
  heli.m_current.m_vPosition.x = 0.0f;
  part.RequestAim({0.0f, 103.0f, -4.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
  part.RequestBody();
  EXPECT_EQ(part.m_pAim, nullptr);
  EXPECT_EQ(part.m_pProbe, nullptr);
  EXPECT_FALSE(part.IsProbeHit());
}

TEST_F(HeliCollisionTest, AHitQueryReportsItsHit) {
  part.RequestBody();
  ASSERT_NE(part.m_pBody, nullptr);
  // A category written by hand makes the request read as a hit. The probe's request gets none and
  // so stays without a hit.
  part.m_pBody->m_uCategory = 0x08;
  EXPECT_TRUE(part.IsBodyHit());
  EXPECT_FALSE(part.IsProbeHit());
}

}  // namespace
