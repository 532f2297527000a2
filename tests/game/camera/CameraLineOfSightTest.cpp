/*
 * Drives the camera's line-of-sight correction through its two halves: IssueLineOfSightQueries
 * sends ray queries and keeps their handles, and ApplyLineOfSight reads the answers and moves the
 * view. A fake query service records what was asked and hands back scripted hits. Hits are
 * scripted after issuing, when the slot has a handle, and before applying, which resets the
 * handles to -1. The correction object carries its timer, death freeze and chase distance from
 * frame to frame, so the order of frames within a test matters.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraLineOfSight.h"

namespace {

using ORV::CameraLineOfSight;
using ORV::CameraSightHit;

// Answers each query with the hit the test scripted for its slot of the correction.
class ScriptedQueries : public ORV::CameraSightQueries {
public:
  struct Query {
    zylib::Vector4 from, to;
    uint32_t uFlags;
  };
  // The handle is the index into both vectors, which grow together. The new entry is a
  // value-initialised hit, so a query that is not scripted reports a clear line.
  int32_t Request(const zylib::Vector4& from, const zylib::Vector4& to, uint32_t uFlags) override {
    queries.push_back({from, to, uFlags});
    hits.emplace_back();
    return static_cast<int32_t>(queries.size()) - 1;
  }
  bool Fetch(int32_t n, CameraSightHit* pOut) override {
    if (n < 0 || n >= static_cast<int32_t>(hits.size())) return false;
    *pOut = hits[n];
    return true;
  }
  float TerrainHeight(float, float) override { return fTerrain; }
  // Needs a live handle, so call it between issue and apply. A failed assertion leaves just this
  // helper; the calling test runs on.
  void Hit(const CameraLineOfSight& los, int32_t nSlot, const zylib::Vector4& p, const zylib::Vector4& n) {
    ASSERT_GE(los.handles[nSlot], 0) << nSlot;
    hits[los.handles[nSlot]] = {1u, p, n};
  }
  void Clear() {
    queries.clear();
    hits.clear();
  }
  std::vector<Query> queries;
  std::vector<CameraSightHit> hits;
  float fTerrain = -65536.0f;
};

class LineOfSightTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_los.SetQueries(&m_queries);
    m_player.m_nKind = ORV::kObjKindPlayerPlane;
    m_player.m_current.m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    PlaceCamera({0.0f, 0.0f, 10.0f, 1.0f});
    m_frame.pView = &m_view;
    m_frame.pPlayer = &m_player;
    m_frame.fDelta = 0.04f;
  }
  // With the anchor at the origin and no rotation, the world position equals v. A new frame needs
  // the camera placed again because ApplyLineOfSight writes the corrected position into the same
  // view.
  void PlaceCamera(const zylib::Vector4& v) {
    m_view.m_vAnchor = {0.0f, 0.0f, 0.0f, 1.0f};
    m_view.m_locator.m_mtxRotation.SetIdentity();
    m_view.m_locator.m_vPosition = v;
  }
  zylib::Vector4 Camera() const { return m_view.GetWorldPosition(); }
  // Every pair blocked: the camera-side query 5 from the player, the player-side one 3.
  void BlockAllSides() {
    const zylib::Vector4 toCamera = {0.0f, 0.0f, -1.0f, 0.0f};
    // Stepping by pairs relies on a To slot being followed directly by its From slot.
    for (int32_t n = CameraLineOfSight::kPlayerTo; n <= CameraLineOfSight::kDownFrom; n += 2) {
      m_queries.Hit(m_los, n, {0.0f, 0.0f, 5.0f, 1.0f}, toCamera);
      m_queries.Hit(m_los, n + 1, {0.0f, 0.0f, 3.0f, 1.0f}, toCamera);
    }
  }

  ScriptedQueries m_queries;
  CameraLineOfSight m_los;
  camerafakes::CorePlayerFake m_player;
  CameraView m_view;
  ORV::CameraSightFrame m_frame;
};

TEST_F(LineOfSightTest, QueriesOfAJetAndOfAHelicopter) {
  m_los.IssueLineOfSightQueries(m_frame);
  ASSERT_EQ(m_queries.queries.size(), 3u);  // ground, camera to player, player to camera
  EXPECT_FLOAT_EQ(m_queries.queries[0].from.y, 0.0f);
  EXPECT_FLOAT_EQ(m_queries.queries[0].to.y, -10.0f);
  EXPECT_EQ(m_queries.queries[0].uFlags, 2u);
  EXPECT_EQ(m_los.handles[CameraLineOfSight::kRightTo], -1);
  m_los.ApplyLineOfSight(m_frame);
  for (int32_t n : m_los.handles) EXPECT_EQ(n, -1);

  m_queries.Clear();
  m_player.m_nKind = ORV::kObjKindPlayerHeli;
  m_los.IssueLineOfSightQueries(m_frame);
  EXPECT_EQ(m_queries.queries.size(), 13u);
  // The right-hand point lies 3 to the side, across the line to the camera.
  const ScriptedQueries::Query& right = m_queries.queries[m_los.handles[CameraLineOfSight::kRightTo]];
  EXPECT_NEAR(std::fabs(right.to.x), 3.0f, 1e-5f);
  EXPECT_NEAR(right.to.z, 0.0f, 1e-5f);
  const ScriptedQueries::Query& up = m_queries.queries[m_los.handles[CameraLineOfSight::kUpTo]];
  EXPECT_NEAR(std::fabs(up.to.y), 3.0f, 1e-5f);
  // Without a living player the ground query starts high and the player pair is not asked.
  m_queries.Clear();
  m_player.m_life.m_uFlags |= 0x1u;
  m_los.IssueLineOfSightQueries(m_frame);
  EXPECT_FLOAT_EQ(m_queries.queries[0].from.y, 9999.0f);
  EXPECT_EQ(m_queries.queries[0].uFlags, 16u);
  EXPECT_EQ(m_los.handles[CameraLineOfSight::kPlayerTo], -1);
  EXPECT_GE(m_los.handles[CameraLineOfSight::kDeath], 0);
}

TEST_F(LineOfSightTest, BlockedJetCameraIsPulledInFrontAtOnce) {
  m_los.IssueLineOfSightQueries(m_frame);
  // A wall at z = 5 seen from both sides; on a tie the player-side answer is taken.
  m_queries.Hit(m_los, CameraLineOfSight::kPlayerTo, {0.0f, 0.0f, 5.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
  m_queries.Hit(m_los, CameraLineOfSight::kPlayerFrom, {0.0f, 0.0f, 5.0f, 1.0f}, {0.0f, 0.0f, -1.0f, 0.0f});
  m_los.ApplyLineOfSight(m_frame);
  // The normal lies along the line, so the camera stops 0.1 short of the wall: 5 - 0.1 = 4.9.
  EXPECT_NEAR(Camera().z, 4.9f, 1e-5f);
  EXPECT_NEAR(Camera().x, 0.0f, 1e-6f);
}

TEST_F(LineOfSightTest, NormalAcrossTheLineLeavesTheCameraAtTheHit) {
  m_los.IssueLineOfSightQueries(m_frame);
  // The cosine between normal and line is 0 here, so a pull-in divided by it would not be finite.
  // The hit point is used unchanged.
  m_queries.Hit(m_los, CameraLineOfSight::kPlayerFrom, {0.0f, 0.0f, 5.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f});
  m_los.ApplyLineOfSight(m_frame);
  EXPECT_TRUE(std::isfinite(Camera().z));
  EXPECT_NEAR(Camera().z, 5.0f, 1e-5f);
}

TEST_F(LineOfSightTest, PullInStaysBetweenThePlayerAndTheHitOnEitherFace) {
  // Hit at z = 5 on the line to the camera; the normal's cosine to the player direction is c.
  const struct {
    // The pull-in is 0.1 / |c|, stopped at the player: 0.5 gives 0.2 and z = 4.8, 0.02 gives 5 and
    // z = 0, and 0.001 would give 100 but also ends at 0. The sign of c does not matter, so both
    // faces of a surface act the same.
    float c;
    float fZ;
  } kCases[] = {{1.0f, 4.9f}, {-1.0f, 4.9f}, {0.5f, 4.8f}, {-0.5f, 4.8f}, {0.02f, 0.0f}, {0.001f, 0.0f}, {-0.001f, 0.0f}};
  for (const auto& k : kCases) {
    // Puts the camera back at z = 10, since the previous case moved it.
    SetUp();
    m_los.IssueLineOfSightQueries(m_frame);
    const float s = std::sqrt(1.0f - k.c * k.c);
    // Unit normal whose dot product with the player direction (0, 0, -1) is c.
    m_queries.Hit(m_los, CameraLineOfSight::kPlayerFrom, {0.0f, 0.0f, 5.0f, 1.0f}, {s, 0.0f, -k.c, 0.0f});
    m_los.ApplyLineOfSight(m_frame);
    EXPECT_NEAR(Camera().z, k.fZ, 1e-4f) << k.c;
    EXPECT_GE(Camera().z, 0.0f) << k.c;
    EXPECT_LE(Camera().z, 5.0f) << k.c;
  }
}

TEST_F(LineOfSightTest, HelicopterCameraMovesOnlyAfterATenthBlockedOnAllSides) {
  m_player.m_nKind = ORV::kObjKindPlayerHeli;
  for (int32_t nFrame = 0; nFrame < 4; ++nFrame) {
    PlaceCamera({0.0f, 0.0f, 10.0f, 1.0f});
    m_queries.Clear();
    m_los.IssueLineOfSightQueries(m_frame);
    BlockAllSides();
    m_los.ApplyLineOfSight(m_frame);
    // At 0.04 a frame, the time since the first blocked frame is 0, 0.04, 0.08 and 0.12, so the
    // fourth frame is the first past a tenth. It then takes the hit nearer the player: 3 - 0.1 =
    // 2.9.
    if (nFrame < 3) {
      EXPECT_FLOAT_EQ(Camera().z, 10.0f) << nFrame;
    } else {
      EXPECT_NEAR(Camera().z, 2.9f, 1e-5f);
    }
  }
  // Open on one side: the timer starts again.
  PlaceCamera({0.0f, 0.0f, 10.0f, 1.0f});
  m_queries.Clear();
  m_los.IssueLineOfSightQueries(m_frame);
  BlockAllSides();
  // Clears both answers of the up and down pairs while the other pairs stay blocked. That is
  // enough to hold the camera and zero the timer, although the time gathered so far is past the
  // limit.
  m_queries.hits[m_los.handles[CameraLineOfSight::kUpTo]] = CameraSightHit();
  m_queries.hits[m_los.handles[CameraLineOfSight::kUpFrom]] = CameraSightHit();
  m_queries.hits[m_los.handles[CameraLineOfSight::kDownTo]] = CameraSightHit();
  m_queries.hits[m_los.handles[CameraLineOfSight::kDownFrom]] = CameraSightHit();
  m_los.ApplyLineOfSight(m_frame);
  EXPECT_FLOAT_EQ(Camera().z, 10.0f);
  EXPECT_FLOAT_EQ(m_los.sideTimer, 0.0f);
}

TEST_F(LineOfSightTest, AfterDeathTheCameraFreezesAtTheDeathHit) {
  m_los.IssueLineOfSightQueries(m_frame);
  m_los.ApplyLineOfSight(m_frame);  // the last camera position: (0, 0, 10)
  m_player.m_life.m_uFlags |= 0x1u;
  PlaceCamera({0.0f, 0.0f, 20.0f, 1.0f});
  m_queries.Clear();
  m_los.IssueLineOfSightQueries(m_frame);
  const ScriptedQueries::Query& death = m_queries.queries[m_los.handles[CameraLineOfSight::kDeath]];
  EXPECT_FLOAT_EQ(death.from.z, 10.0f);
  // The query starts at the last camera position and heads for the new one, but ends at 12, short
  // of the 20 asked for.
  EXPECT_FLOAT_EQ(death.to.z, 12.0f);
  EXPECT_EQ(death.uFlags, 8u);
  m_queries.Hit(m_los, CameraLineOfSight::kDeath, {1.0f, 2.0f, 11.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
  m_los.ApplyLineOfSight(m_frame);
  EXPECT_NEAR(Camera().y, 2.2f, 1e-5f);
  EXPECT_EQ(m_los.deathFreeze, 1);
  for (int32_t i = 0; i < 3; ++i) {
    PlaceCamera({40.0f, 50.0f, 60.0f, 1.0f});
    m_queries.Clear();
    // No hit is scripted in these frames, so the expected position can come just from the stored
    // freeze.
    m_los.IssueLineOfSightQueries(m_frame);
    m_los.ApplyLineOfSight(m_frame);
    EXPECT_NEAR(Camera().x, 1.0f, 1e-5f);
    EXPECT_NEAR(Camera().y, 2.2f, 1e-5f);
    EXPECT_NEAR(Camera().z, 11.0f, 1e-5f);
  }
  // The player is still dead; clearing the freeze alone lets the placed position through again.
  m_los.ClearDeathFreeze();
  PlaceCamera({40.0f, 50.0f, 60.0f, 1.0f});
  m_queries.Clear();
  m_los.IssueLineOfSightQueries(m_frame);
  m_los.ApplyLineOfSight(m_frame);
  EXPECT_FLOAT_EQ(Camera().x, 40.0f);
}

TEST_F(LineOfSightTest, DeathHitOnPass425DoesNotFreeze) {
  m_player.m_life.m_uFlags |= 0x1u;
  m_frame.nActivePass = 425;
  m_queries.fTerrain = 30.0f;
  m_los.IssueLineOfSightQueries(m_frame);
  // The end of the death query is kept above the terrain.
  EXPECT_FLOAT_EQ(m_queries.queries[m_los.handles[CameraLineOfSight::kDeath]].to.y, 30.1f);
  m_queries.Hit(m_los, CameraLineOfSight::kDeath, {1.0f, 2.0f, 3.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
  m_los.ApplyLineOfSight(m_frame);
  // The hit still moves the camera, 0.2 along its upward normal; pass 425 just keeps the position
  // from being frozen.
  EXPECT_NEAR(Camera().y, 2.2f, 1e-5f);
  EXPECT_EQ(m_los.deathFreeze, 0);
}

TEST_F(LineOfSightTest, CameraCloseAboveTheGroundIsLifted) {
  struct Case {
    float fCamera, fGround, fExpected;
    uint32_t uFlags;
  };
  // The camera is raised to ground + 0.5: heights 1.2 and -3 over ground 1 both become 1.5, while
  // 2 is high enough already. The last two cases repeat the first one's geometry with hit flags
  // that cause no lift.
  const Case cases[] = {
      {1.2f, 1.0f, 1.5f, 1u}, {1.5f, 1.0f, 1.5f, 1u}, {-3.0f, 1.0f, 1.5f, 1u},
      {2.0f, 1.0f, 2.0f, 1u}, {1.2f, 1.0f, 1.2f, 0x1000000u}, {1.2f, 1.0f, 1.2f, 0u},
  };
  for (const Case& c : cases) {
    PlaceCamera({0.0f, c.fCamera, 10.0f, 1.0f});
    m_queries.Clear();
    m_los.IssueLineOfSightQueries(m_frame);
    m_queries.hits[m_los.handles[CameraLineOfSight::kGround]] = {c.uFlags, {0.0f, c.fGround, 10.0f, 1.0f},
                                                                 {0.0f, 1.0f, 0.0f, 0.0f}};
    m_los.ApplyLineOfSight(m_frame);
    EXPECT_FLOAT_EQ(Camera().y, c.fExpected) << c.fCamera << " " << c.uFlags;
  }
}

TEST_F(LineOfSightTest, HelicopterChaseComesInAtOnceAndGoesOutSmoothed) {
  m_player.m_nKind = ORV::kObjKindPlayerHeli;
  m_frame.nCameraNumber = 65;
  m_frame.fDelta = 0.1f;
  // With no hits scripted, the result shows the chase smoothing alone. A call depends on the
  // distance remembered by the one before, so the calls below cannot be reordered.
  auto step = [this](float fDistance) {
    PlaceCamera({0.0f, 0.0f, fDistance, 1.0f});
    m_queries.Clear();
    m_los.IssueLineOfSightQueries(m_frame);
    m_los.ApplyLineOfSight(m_frame);
    return Camera().z;
  };
  EXPECT_FLOAT_EQ(step(10.0f), 10.0f);
  EXPECT_FLOAT_EQ(step(5.0f), 5.0f);
  EXPECT_NEAR(step(10.0f), 5.05f, 1e-5f);  // v = 0.1 x 5, Q + v dt
  EXPECT_NEAR(step(10.0f), 5.05f + 0.0945f, 1e-5f);  // v = 0.5 + 0.1 x (4.95 - 0.5)
  // During a transition the remembered distance is dropped.
  m_frame.bTransitionRunning = true;
  EXPECT_FLOAT_EQ(step(10.0f), 10.0f);
  // FLT_MAX stands for no remembered distance: the next distance is shorter than that, so it is
  // taken at once, as in the last step.
  EXPECT_EQ(m_los.chaseDistance, FLT_MAX);
  m_frame.bTransitionRunning = false;
  EXPECT_FLOAT_EQ(step(10.0f), 10.0f);
}

}  // namespace
